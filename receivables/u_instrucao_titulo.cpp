// The collection instructions window and the chosen current account.
#include "receivables/u_instrucao_titulo.h"

#include <QButtonGroup>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_instrucao_titulo_detalhe.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

// Lets the clerk search open receivable titles, gather instructions for them in a pending list and
// write that list to the database in one go. Search controls become SQL text, AbreConsultaTitulos
// binds the parameters that text contains, and Montar_SQL_Titulo reopens the list without the
// titles already pending. b_adicionaClick moves titles into Q_Instrucao, held in memory until
// b_confirmarClick inserts them. A change of collection species also needs an account, kept in
// contaCorrenteSelecionada. When devolucao is set, the list's SQL is not rebuilt by searches, the
// instruction comes from company parameters and dadosDevolucao supplies the amounts.
TF_Instrucao_Titulo* F_Instrucao_Titulo = nullptr;

namespace {
const QString kAtencao = QStringLiteral(".:: Atenção ::.");
const QString kNenhum = QStringLiteral("< Nenhum >");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");
// Marks where the ordering begins in the list's SQL. OrdenaPorColuna searches for this exact text
// to cut off the previous ordering, so it must not appear elsewhere in a query.
const QString kOrderT = QStringLiteral("/* Clausula ORDER BY T */");

// The text ends inside its WHERE clause so that further conditions can be appended with AND, as
// the two period queries do. The quoted aliases are the field names the rest of the window reads
// and the search filters on, so renaming one breaks those lookups. A company parameter of 0
// switches its filter off.
const QString kColunasTitulo = QStringLiteral(
    "SELECT /*PRG #3564*/ T.Sequencial_Titulo_Receber \"Chave\", T.Numero_Titulo \"Numero\",\n"
    "       T.Codigo_Empresa \"Codigo Empresa\", T.Codigo_Especie \"Especie\", T.Descricao_Titulo \"Favorecido\",\n"
    "       T.Data_Vencimento \"Vencimento\", T.Valor \"Valor\", T.Codigo_Cliente \"Codigo Cliente\",\n"
    "       T.Data_Emissao \"Data Emissão\", T.Origem \"Origem\", T.Codigo_Banco \"Codigo Banco\", T.Abatimento,\n"
    "       T.numero_titulo_banco, T.sequencial_bordero \"Borderô\",\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.Sequencial_Titulo_Receber) VALOR_ABERTO\n"
    "  FROM KOLVA_FIN.V_Titulo_Receber T\n"
    " WHERE T.Data_Baixa IS NULL\n"
    "   AND (T.codigo_empresa = :empresa OR :empresa = 0)\n"
    "   AND (T.codigo_empresa_local = :codigo_empresa_local OR :codigo_empresa_local = 0)");

// Open titles of settled load lists, of a species sent to the bank by remittance and collected by
// bank slip, that no instruction sent to the bank yet.
const QString kPastasFechadas = QStringLiteral(
    "SELECT DISTINCT T.Sequencial_Titulo_Receber \"Chave\", T.Numero_Titulo \"Numero\",\n"
    "       T.Codigo_Empresa \"Codigo Empresa\", E.Codigo_Especie \"Especie\",\n"
    "       SUBSTR(KOLVA_FIN.DESCRICAO_TITULO_RECEBER(T.Sequencial_Titulo_Receber), 1, 40) \"Favorecido\",\n"
    "       T.Data_Vencimento \"Vencimento\", T.Valor \"Valor\", T.Codigo_Cliente \"Codigo Cliente\",\n"
    "       T.Data_Emissao \"Data Emissão\", T.Origem \"Origem\", T.Codigo_Banco \"Codigo Banco\", T.Abatimento,\n"
    "       T.numero_titulo_banco, T.sequencial_bordero \"Borderô\",\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.Sequencial_Titulo_Receber) VALOR_ABERTO\n"
    "  FROM KOLVA_FIN.Titulo_Receber T, KOLVA_FIN.Relacionamento_Titulo_Receber R, KOLVA_VEN.Item_Romaneio IR,\n"
    "       KOLVA_VEN.Romaneio RO, KOLVA_FIN.Especie_Titulo E, KOLVA_FIN.Especie_Cobranca EC\n"
    " WHERE R.sequencial_titulo_receber = T.sequencial_titulo_receber\n"
    "   AND IR.sequencial_pedido = R.sequencial_pedido\n"
    "   AND RO.sequencial_romaneio = IR.sequencial_romaneio\n"
    "   AND RO.data_baixa IS NOT NULL\n"
    "   AND E.sequencial_especie_titulo = T.sequencial_especie_titulo\n"
    "   AND E.remessa_bancaria = 1\n"
    "   AND EC.id_especie_cobranca = T.id_especie_cobranca\n"
    "   AND EC.tipo = 'CO'\n"
    "   AND T.Data_Baixa IS NULL\n"
    "   AND (T.codigo_empresa = :empresa OR :empresa = 0)\n"
    "   AND (T.codigo_empresa_local = :codigo_empresa_local OR :codigo_empresa_local = 0)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.Instrucao_Titulo I, KOLVA_FIN.Instrucao_Cobranca C\n"
    "                    WHERE I.sequencial_titulo_receber = T.sequencial_titulo_receber\n"
    "                      AND C.codigo_instrucao_cobranca = I.codigo_instrucao_cobranca\n"
    "                      AND C.gera_remessa = 1)");

// A control that is hidden, disabled or not created yet is passed over, so callers may ask for
// focus without checking first.
void Foca(ui::TControl* c) {
  if (c && c->CanFocus()) c->SetFocus();
}
ui::TLabel* Rotulo(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int w = 120) {
  auto* l = new ui::TLabel(pai, nome, texto);
  l->SetBounds(x, y, w, 16);
  return l;
}
ui::TSpeedButton* Botao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int w = 24) {
  auto* b = new ui::TSpeedButton(pai, nome, texto);
  b->SetBounds(x, y, w, 24);
  return b;
}
ui::TEdit* Texto(QWidget* pai, const QString& nome, int x, int y, int w) {
  auto* e = new ui::TEdit(pai, nome);
  e->SetBounds(x, y, w, 24);
  return e;
}
void Aviso(const QString& texto, int icone) {
  ui::Application().MessageBox(texto, kAtencao, ui::MB_OK | icone);
}
QString Data(rtl::TDateTime d) { return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }
}  // namespace

// ---- TContaCorrente ----

void TContaCorrente::carregaDados(double sequencial) {
  // An unknown key empties the object instead of leaving the previous account in it. The joins are
  // inner ones, so an account without an agency or a bank row counts as unknown too. The key is
  // stored just after a row was found, which lets callers test it for success.
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT C.numero_conta, C.nome, A.codigo_banco, B.nome nome_banco, A.codigo_agencia, A.nome nome_agencia\n"
      "  FROM kolva_fin.conta_corrente C, kolva_fin.agencia A, kolva_fin.banco B\n"
      " WHERE A.sequencial_agencia = C.sequencial_agencia AND B.codigo_banco = A.codigo_banco\n"
      "   AND C.sequencial_conta_corrente = :sequencial_conta_corrente"));
  q.ParamByName(QStringLiteral("sequencial_conta_corrente")).SetAsFloat(sequencial);
  q.Open();
  if (q.IsEmpty()) {
    limpaDados();
    return;
  }
  sequencialContaCorrente = sequencial;
  numeroConta = q.Fields(0).AsString();
  descricaoConta = q.Fields(1).AsString();
  codigoBanco = q.Fields(2).AsFloat();
  nomeBanco = q.Fields(3).AsString();
  codigoAgencia = q.Fields(4).AsString();
  nomeAgencia = q.Fields(5).AsString();
}

void TContaCorrente::limpaDados() {
  // A key of 0 stands for "no account"; SelecionaContaCorrente and b_confirmarClick both test for
  // it.
  sequencialContaCorrente = codigoBanco = 0;
  numeroConta.clear();
  descricaoConta.clear();
  nomeBanco.clear();
  codigoAgencia.clear();
  nomeAgencia.clear();
}

// ---- Window ----

TF_Instrucao_Titulo::TF_Instrucao_Titulo(ui::TComponent* AOwner) : TF_Single_Form(AOwner, QStringLiteral("F_Instrucao_Titulo")) {
  SetCaption(QStringLiteral("Instruções"));
  resize(900, 680);
  b_confirmar = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_confirmar"), QStringLiteral("&Confirmar"));
  b_confirmar->OnClick = [this](ui::TObject* s) { b_confirmarClick(s); };
  BarraBotoes({b_confirmar, B_Sair});

  auto consulta = [this](const char* nome, const QString& sql) {
    db::TQuery* q = Make<db::TQuery>();
    q->Name = QString::fromLatin1(nome);
    q->SQL.SetText(sql);
    return q;
  };
  Q_Titulo = consulta("Q_Titulo", kColunasTitulo);
  // These two are plain SQL texts, not queries: BaseDaPesquisa picks one and it is run through
  // Q_Titulo or Q_Auxiliar. They differ just in the date column that the period limits.
  Q_Titulo_Vencimento = kColunasTitulo + QStringLiteral("\n   AND T.data_vencimento BETWEEN :data_inicial AND :data_final");
  Q_Titulo_Emissao = kColunasTitulo + QStringLiteral("\n   AND T.data_emissao BETWEEN :data_inicial AND :data_final");
  Q_PastasFechadas = kPastasFechadas;
  // The condition 1 = 0 makes the query open empty: it is there for its columns, which become the
  // fields of the pending list.
  Q_Instrucao = consulta("Q_Instrucao", QStringLiteral(
      "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO, T.DATA_VENCIMENTO, T.VALOR,\n"
      "       T.NUMERO_TITULO FAVORECIDO, I.CODIGO_INSTRUCAO_COBRANCA, I.DATA, I.USUARIO, I.COMPLEMENTO,\n"
      "       C.DESCRICAO DESCRICAO_INSTRUCAO, T.ID_ESPECIE_COBRANCA, I.OBSERVACAO,\n"
      "       I.SEQ_CONTA_CORRENTE SEQUENCIAL_CONTA_CORRENTE\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.INSTRUCAO_TITULO I, KOLVA_FIN.INSTRUCAO_COBRANCA C\n"
      " WHERE 1 = 0"));
  // With cached updates the appended rows stay in memory. b_confirmarClick writes them with INSERT
  // statements of its own, and closing the query discards whatever is still pending.
  Q_Instrucao->CachedUpdates = true;
  // The added row 0 "<Todas>" fits the ":empresa = 0" test of the title queries, so choosing it
  // lifts the company filter. The other rows are limited to companies that permissao_empresa
  // allows the user.
  Q_Empresa = consulta("Q_Empresa", QStringLiteral(
      "SELECT * FROM (SELECT codigo_empresa, '(' || LPAD(codigo_empresa, 2, '0') || ') ' || razao_social razao_social\n"
      "                 FROM kolva_fis.empresa WHERE kolva.permissao_empresa(codigo_empresa) = 1\n"
      "               UNION SELECT 0, '<Todas>' FROM dual) ORDER BY razao_social"));
  Q_Auxiliar = consulta("Q_Auxiliar", QString());
  Q_Parametro = consulta("Q_Parametro", QStringLiteral(
      "SELECT codigo_instrucao_cobranca FROM kolva_fin.parametros WHERE codigo_empresa = :codigo_empresa"));
  Q_Parametros_Financeiro = consulta("Q_Parametros_Financeiro", QStringLiteral(
      "SELECT codigo_instrucao_parcial, codigo_instrucao_integral, instrucao_parcial_deposito, instrucao_integral_deposito,\n"
      "       classificacao_sem_envio, classificacao_com_envio, devolucao_outra_venda_c_envio, devolucao_outra_venda_s_envio\n"
      "  FROM kolva_fin.parametros WHERE codigo_empresa = :codigo_empresa"));
  DS_Titulo = Make<db::TDataSource>();
  DS_Titulo->SetDataSet(Q_Titulo);
  DS_Instrucao = Make<db::TDataSource>();
  DS_Instrucao->SetDataSet(Q_Instrucao);
  DS_Empresa = Make<db::TDataSource>();
  DS_Empresa->SetDataSet(Q_Empresa);

  auto* p = new ui::TPanel(this, QStringLiteral("Panel_Instrucao"));
  p->SetBounds(0, 44, 900, 60);
  Rotulo(p, QString(), QStringLiteral("Ins&trução"), 8, 4);
  Edit_Instrucao = Texto(p, QStringLiteral("Edit_Instrucao"), 8, 20, 60);
  b_instrucao = Botao(p, QStringLiteral("b_instrucao"), QStringLiteral("..."), 70, 20);
  b_instrucao->OnClick = [this](ui::TObject* s) { b_instrucaoClick(s); };
  Edit_Instrucao->SetLookupButton(b_instrucao);
  Edit_Instrucao->OnExit = [this](ui::TObject* s) { Edit_InstrucaoExit(s); };
  Lb_Instrucao = Rotulo(p, QStringLiteral("Lb_Instrucao"), kNenhum, 98, 24, 300);
  Rotulo(p, QString(), QStringLiteral("Espécie Co&brança"), 420, 4);
  Edit_Especie = Texto(p, QStringLiteral("Edit_Especie"), 420, 20, 60);
  b_especie = Botao(p, QStringLiteral("b_especie"), QStringLiteral("..."), 482, 20);
  b_especie->OnClick = [this](ui::TObject* s) { b_especieClick(s); };
  Edit_Especie->SetLookupButton(b_especie);
  Edit_Especie->OnExit = [this](ui::TObject* s) { Edit_EspecieExit(s); };
  Lb_Especie = Rotulo(p, QStringLiteral("Lb_Especie"), kNenhum, 510, 24, 300);
  // The species stays disabled until Edit_InstrucaoExit finds an instruction that changes it. The
  // enabled state of this field is also how b_adicionaClick and PreenchePendente recognise a
  // change of species.
  Edit_Especie->SetEnabled(false);
  b_especie->SetEnabled(false);

  auto* g = new ui::TPanel(this, QStringLiteral("GroupBox_Titulos"));
  g->SetBounds(0, 106, 900, 300);
  Rotulo(g, QString(), QStringLiteral("E&mpresa"), 8, 4);
  DBLookupComboBox1 = new ui::TDBLookupComboBox(g, QStringLiteral("DBLookupComboBox1"));
  DBLookupComboBox1->SetBounds(8, 20, 260, 24);
  DBLookupComboBox1->KeyField = QStringLiteral("CODIGO_EMPRESA");
  DBLookupComboBox1->ListField = QStringLiteral("RAZAO_SOCIAL");
  DBLookupComboBox1->SetListSource(DS_Empresa);
  Rotulo(g, QString(), QStringLiteral("Filtro"), 280, 4);
  ComboBox1 = new ui::TComboBox(g, QStringLiteral("ComboBox1"));
  ComboBox1->SetBounds(280, 20, 130, 24);
  ComboBox2 = new ui::TComboBox(g, QStringLiteral("ComboBox2"));
  ComboBox2->SetBounds(414, 20, 90, 24);
  ComboBox2->SetItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("="),
                       QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
  Word_Search = Texto(g, QStringLiteral("Word_Search"), 508, 20, 160);
  Word_Search->SetCharCase(ui::ecUpperCase);
  rbMaiusculas = new ui::TRadioButton(g, QStringLiteral("rbMaiusculas"), QStringLiteral("&Maiúsculas"));
  rbMaiusculas->SetBounds(508, 0, 100, 20);
  rbMaiusculas->SetChecked(true);
  rbMinusculas = new ui::TRadioButton(g, QStringLiteral("rbMinusculas"), QStringLiteral("Mi&núsculas"));
  rbMinusculas->SetBounds(612, 0, 100, 20);
  rbIdentico = new ui::TRadioButton(g, QStringLiteral("rbIdentico"), QStringLiteral("&Idêntico"));
  rbIdentico->SetBounds(716, 0, 100, 20);
  CheckBox1 = new ui::TCheckBox(g, QStringLiteral("CheckBox1"), QStringLiteral("Período"));
  CheckBox1->SetBounds(8, 50, 80, 20);
  // The date buttons share their panel with the three letter-case buttons, and Qt makes sibling
  // radio buttons exclude one another by default. In a group of their own, choosing a date column
  // does not clear the letter-case choice.
  auto* grupoPeriodo = new QButtonGroup(g);
  rbVencimento = new ui::TRadioButton(g, QStringLiteral("rbVencimento"), QStringLiteral("Vencimento"));
  rbVencimento->SetBounds(90, 50, 100, 20);
  rbVencimento->SetChecked(true);
  rbEmissao = new ui::TRadioButton(g, QStringLiteral("rbEmissao"), QStringLiteral("Emissão"));
  rbEmissao->SetBounds(190, 50, 90, 20);
  grupoPeriodo->addButton(rbVencimento);
  grupoPeriodo->addButton(rbEmissao);
  DataInicial = new ui::TDateEdit(g, QStringLiteral("DataInicial"));
  DataInicial->SetBounds(280, 48, 100, 24);
  DataFinal = new ui::TDateEdit(g, QStringLiteral("DataFinal"));
  DataFinal->SetBounds(384, 48, 100, 24);
  B_Pesquisa = Botao(g, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), 500, 48, 90);
  B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
  SpeedButton2 = Botao(g, QStringLiteral("SpeedButton2"), QStringLiteral("Pesquisar e &Incluir"), 720, 48, 130);
  SpeedButton2->OnClick = [this](ui::TObject* s) { SpeedButton2Click(s); };
  b_seleciona = Botao(g, QStringLiteral("b_seleciona"), QStringLiteral("Selecionar &Todos"), 594, 48, 120);
  b_seleciona->OnClick = [this](ui::TObject* s) { b_selecionaClick(s); };
  CheckBox1->OnClick = [this](ui::TObject* s) { CheckBox1Click(s); };
  CheckBox2 = new ui::TCheckBox(g, QStringLiteral("CheckBox2"), QStringLiteral("Todos os Títulos de Pastas Fechadas"));
  CheckBox2->SetBounds(8, 76, 240, 20);
  CheckBox2->OnClick = [this](ui::TObject* s) { CheckBox2Click(s); };
  cbEspecie = new ui::TCheckBox(g, QStringLiteral("cbEspecie"), QStringLiteral("Espécie"));
  cbEspecie->SetBounds(250, 76, 70, 20);
  cbEspecie->OnClick = [this](ui::TObject* s) { cbEspecieClick(s); };
  edEspecie = Texto(g, QStringLiteral("edEspecie"), 322, 74, 60);
  edEspecie->SetCharCase(ui::ecUpperCase);
  SpeedButton1 = Botao(g, QStringLiteral("SpeedButton1"), QStringLiteral("..."), 384, 74);
  SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
  edEspecie->SetLookupButton(SpeedButton1);
  edEspecie->OnExit = [this](ui::TObject* s) { edEspecieExit(s); };
  lbEspecie = Rotulo(g, QStringLiteral("lbEspecie"), QString(), 412, 78, 300);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{rbVencimento, rbEmissao, DataInicial, DataFinal, cbEspecie, edEspecie,
                                                              SpeedButton1, lbEspecie})
    c->SetVisible(false);
  edEspecie->SetEnabled(false);
  SpeedButton1->SetEnabled(false);
  DBGrid1 = new ui::TDBGrid(g, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(8, 100, 880, 193);
  // The number of selected rows decides the path in b_adicionaClick: up to one row uses the
  // current title, more than one walks through the selection.
  DBGrid1->Options.dgMultiSelect = true;
  DBGrid1->Options.dgEditing = false;
  DBGrid1->SetDataSource(DS_Titulo);
  DBGrid1->OnTitleClick = [this](ui::TColumn* c) { DBGrid1TitleClick(c); };
  for (const auto& [campo, titulo] : {std::pair{"Codigo Empresa", "Empresa"}, {"Chave", "Chave"}, {"Especie", "Esp."},
                                      {"Numero", "Número"}, {"numero_titulo_banco", "No Titulo Banco"},
                                      {"Favorecido", "Favorecido"}, {"Vencimento", "Vencimento"}, {"Valor", "Valor"}})
    DBGrid1->Columns().Add(QString::fromUtf8(campo), QString::fromUtf8(titulo));

  b_adiciona = Botao(this, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"), 8, 410, 90);
  b_adiciona->OnClick = [this](ui::TObject* s) { b_adicionaClick(s); };
  b_adiciona->SetEnabled(false);
  b_remove = Botao(this, QStringLiteral("b_remove"), QStringLiteral("&Remove"), 102, 410, 90);
  b_remove->OnClick = [this](ui::TObject* s) { b_removeClick(s); };
  auto* m1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
  // The shortcut goes through the button and its enabled state, so Ins does nothing while the list
  // has no title to add.
  m1->Add(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), ui::TextToShortCut(QStringLiteral("Ins")),
          [this](ui::TObject*) { if (b_adiciona->Enabled()) b_adiciona->Click(); });
  DBGrid1->SetPopupMenu(m1);

  DBGrid2 = new ui::TDBGrid(this, QStringLiteral("DBGrid2"));
  DBGrid2->SetBounds(8, 440, 880, 150);
  DBGrid2->SetReadOnly(true);
  DBGrid2->SetDataSource(DS_Instrucao);
  for (const auto& [campo, titulo] :
       {std::pair{"SEQUENCIAL_TITULO_RECEBER", "Chave"}, {"NUMERO_TITULO", "Número"}, {"NUMERO_TITULO_BANCO", "No Título Banco"},
        {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}, {"DESCRICAO_INSTRUCAO", "Instrução"},
        {"COMPLEMENTO", "Complemento"}, {"OBSERVACAO", "Observação"}})
    DBGrid2->Columns().Add(QString::fromUtf8(campo), QString::fromUtf8(titulo));
  auto* m2 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu2"));
  m2->Add(QStringLiteral("Remove1"), QStringLiteral("&Remove"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
          [this](ui::TObject*) { if (b_remove->Enabled()) b_remove->Click(); });
  DBGrid2->SetPopupMenu(m2);
  Rotulo(this, QString(), QStringLiteral("Total"), 700, 594, 40);
  Label6 = Rotulo(this, QStringLiteral("Label6"), QString(), 744, 594, 140);
  Label6->SetAlignment(ui::taRightJustify);
  Label6->SetMoney(0);

  pnlContaCorrente = new ui::TPanel(this, QStringLiteral("pnlContaCorrente"));
  pnlContaCorrente->SetBounds(0, 616, 900, 60);
  Rotulo(pnlContaCorrente, QString(), QStringLiteral("Local "), 8, 4);
  EdtEmpresaLocal = Texto(pnlContaCorrente, QStringLiteral("EdtEmpresaLocal"), 8, 20, 50);
  b_pesquisaEmpresaLocal = Botao(pnlContaCorrente, QStringLiteral("b_pesquisaEmpresaLocal"), QStringLiteral("..."), 60, 20);
  b_pesquisaEmpresaLocal->OnClick = [this](ui::TObject* s) { b_pesquisaEmpresaLocalClick(s); };
  EdtEmpresaLocal->SetLookupButton(b_pesquisaEmpresaLocal);
  EdtEmpresaLocal->OnExit = [this](ui::TObject* s) { EdtEmpresaLocalExit(s); };
  lblDescricaoEmpresaLocal = Rotulo(pnlContaCorrente, QStringLiteral("lblDescricaoEmpresaLocal"), QString(), 88, 24, 200);
  Rotulo(pnlContaCorrente, QString(), QStringLiteral("Conta Corrente "), 300, 4);
  EdtContaCorrente = Texto(pnlContaCorrente, QStringLiteral("EdtContaCorrente"), 300, 20, 90);
  b_pesquisaContaCorrente = Botao(pnlContaCorrente, QStringLiteral("b_pesquisaContaCorrente"), QStringLiteral("..."), 392, 20);
  b_pesquisaContaCorrente->OnClick = [this](ui::TObject* s) { b_pesquisaContaCorrenteClick(s); };
  EdtContaCorrente->SetLookupButton(b_pesquisaContaCorrente);
  EdtContaCorrente->OnExit = [this](ui::TObject* s) { EdtContaCorrenteExit(s); };
  lblDescricaoContaCorrente = Rotulo(pnlContaCorrente, QStringLiteral("lblDescricaoContaCorrente"), QString(), 420, 24, 160);
  lblDescricaoBanco = Rotulo(pnlContaCorrente, QStringLiteral("lblDescricaoBanco"), QString(), 590, 8, 300);
  lblDescricaoAgencia = Rotulo(pnlContaCorrente, QStringLiteral("lblDescricaoAgencia"), QString(), 590, 30, 300);

  // Creation: the stored text, the instruction dialog, the companies, the account.
  sql_anterior_titulo = Q_Titulo->SQL.Text();
  sql_apos_pesquisa = sql_anterior_titulo;
  // The dialog works on the same data source as the pending grid, so what is typed there goes
  // straight into the row b_adicionaClick has just appended. The two functions read the window's
  // controls at the time they are called.
  F_Instrucao_Titulo_Detalhe = new TF_Instrucao_Titulo_Detalhe(this, DS_Instrucao);
  F_Instrucao_Titulo_Detalhe->CodigoInstrucao = [this] { return Edit_Instrucao->Text(); };
  F_Instrucao_Titulo_Detalhe->TitulosSelecionados = [this] { return DBGrid1->SelectedCount(); };
  Q_Empresa->Open();
  DBLookupComboBox1->RefreshList();
  // The key must be one the list contains; 0 is the "<Todas>" row, so the window starts without a
  // company filter.
  DBLookupComboBox1->SetKeyValue(rtl::Variant(0));
  contaCorrenteSelecionada = new TContaCorrente;
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DBGrid1);
}

TF_Instrucao_Titulo::~TF_Instrucao_Titulo() {
  BeforeDestruction();
  // The dialog goes while the window still exists, since its functions read the window's edit
  // field and grid.
  delete F_Instrucao_Titulo_Detalhe;
  F_Instrucao_Titulo_Detalhe = nullptr;
  delete contaCorrenteSelecionada;
  if (F_Instrucao_Titulo == this) F_Instrucao_Titulo = nullptr;
}

// Despite its name this rounds to cents by the third decimal. For 10,456 the fraction gives a =
// 45,6001, so 45 cents with d = 6, and 0,01 is added: 10,46; 10,454 gives d = 4 and stays 10,45.
// The 0,0001 makes up for binary fractions: 1,005 is stored slightly low and would give d = 4
// without it, but gives 5 and becomes 1,01. A negative amount has d at or below 0 and is just cut.
double TF_Instrucao_Titulo::Truncar(double valor) {
  const double inteiro = std::trunc(valor);
  const double f = valor - inteiro;
  const double a = f * 100 + 0.0001;
  const double centavos = std::trunc(a);
  const double d = std::trunc((a - std::trunc(a)) * 10);
  double r = inteiro + centavos / 100;
  if (d >= 5) r += 0.01;
  return r;
}

// Called after the pending list changes. The total shown is the running sum in valor_total, which
// adding and removing keep up to date; it is not recalculated from the rows here.
void TF_Instrucao_Titulo::EstadoBotoes() {
  const bool tem = Q_Instrucao->Active() && !Q_Instrucao->IsEmpty();
  b_remove->SetEnabled(tem);
  b_confirmar->SetEnabled(tem);
  Label6->SetMoney(valor_total);
}

// Hiding the panel matters as much as emptying it: its visibility decides whether b_adicionaClick
// demands an account, whether the pending row stores one and whether the search filters by local
// company.
void TF_Instrucao_Titulo::LimpaConta() {
  for (ui::TEdit* e : {EdtEmpresaLocal, EdtContaCorrente}) e->SetText(QString());
  pnlContaCorrente->SetVisible(false);
  for (ui::TLabel* l : {lblDescricaoEmpresaLocal, lblDescricaoContaCorrente, lblDescricaoBanco, lblDescricaoAgencia})
    l->SetCaption(QString());
  contaCorrenteSelecionada->limpaDados();
}

void TF_Instrucao_Titulo::FormShow(ui::TObject* Sender) {
  TF_Single_Form::FormShow(Sender);
  pnlContaCorrente->SetVisible(false);
  filtro_pesquisar_incluir.clear();
  // Empties two temporary key lists before the titles are opened, because the SQL may refer to
  // them: 0 holds the titles gathered by search-and-include, 5 the titles already instructed in a
  // return.
  LimpaClausulaIn(0);
  LimpaClausulaIn(5);
  if (!devolucao) Lb_Instrucao->SetCaption(kNenhum);
  Lb_Especie->SetCaption(kNenhum);
  AbreTitulos(Q_Titulo->SQL.Text());
  // In a return the query's text at this point becomes the base text; otherwise the one stored at
  // construction is kept.
  sql_anterior_titulo = devolucao ? Q_Titulo->SQL.Text() : sql_anterior_titulo;
  QStringList colunas;
  for (int i = 0; i < Q_Titulo->FieldCount(); ++i) colunas << Q_Titulo->Fields(i).FieldName();
  ComboBox1->SetItems(colunas);
  // With the window's own query index 4 is "Favorecido", after "Chave", "Numero", "Codigo Empresa"
  // and "Especie". A text with fewer than five columns falls back to the first.
  ComboBox1->SetItemIndex(colunas.size() > 4 ? 4 : 0);
  ComboBox2->SetItemIndex(0);
  // Reopening discards rows still pending from an earlier show.
  Q_Instrucao->Close();
  Q_Instrucao->Open();
  Q_Instrucao->FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral(",0.00");
  b_remove->SetEnabled(false);
  b_confirmar->SetEnabled(false);
  // FormClose may delete the instructions listed here, so keys from an earlier show must not
  // remain.
  chavesDestaExecucao_.clear();
  Q_Parametro->Close();
  Q_Parametro->ParamByName(QStringLiteral("codigo_empresa")).SetValue(EmpresaAtual());
  Q_Parametro->Open();
  if (devolucao) {
    Q_Parametros_Financeiro->Close();
    Q_Parametros_Financeiro->ParamByName(QStringLiteral("codigo_empresa")).SetValue(EmpresaAtual());
    Q_Parametros_Financeiro->Open();
  }
}

// Opens the titles query over a text with the window's parameters.
void TF_Instrucao_Titulo::AbreTitulos(const QString& sql) {
  // FindField is used because the text may come without a "Valor" column, in which case the format
  // is skipped. Adding is allowed just while the list has rows, and this is checked at every
  // reopening of the list.
  AbreConsultaTitulos(*Q_Titulo, sql);
  if (db::TField* v = Q_Titulo->FindField(QStringLiteral("Valor"))) v->DisplayFormat = QStringLiteral(",0.00");
  b_adiciona->SetEnabled(!Q_Titulo->IsEmpty());
}

// Works on the query it is given, so Q_Titulo and Q_Auxiliar are bound by the same rules; the
// local pointer of the same name hides the member on purpose of reuse. The texts differ in the
// parameters they contain, so each name is looked up and skipped if absent.
void TF_Instrucao_Titulo::AbreConsultaTitulos(db::TQuery& consulta, const QString& sql) {
  db::TQuery* Q_Titulo = &consulta;
  Q_Titulo->Close();
  Q_Titulo->SQL.SetText(sql);
  const rtl::Variant empresa = DBLookupComboBox1->KeyValue();
  for (const QString& nome : {QStringLiteral("empresa"), QStringLiteral("codigo_empresa_local"), QStringLiteral("data_inicial"),
                              QStringLiteral("data_final"), QStringLiteral("WORD_SEARCH"), QStringLiteral("CODIGO_ESPECIE")}) {
    db::TParam* p = Q_Titulo->Params().FindParam(nome);
    if (!p) continue;
    // A null company key is sent as 0, which means no company filter. The local company is
    // likewise 0 unless the account panel is shown and its field is filled.
    if (nome == QLatin1String("empresa")) p->SetAsFloat(empresa.isNull() ? 0 : empresa.toFloat());
    else if (nome == QLatin1String("codigo_empresa_local"))
      p->SetAsFloat(pnlContaCorrente->Visible() && !EdtEmpresaLocal->Text().trimmed().isEmpty()
                        ? rtl::StrToFloat(EdtEmpresaLocal->Text().trimmed())
                        : 0);
    else if (nome == QLatin1String("data_inicial")) p->SetAsDateTime(DataInicial->Date());
    else if (nome == QLatin1String("data_final")) p->SetAsDateTime(DataFinal->Date());
    else if (nome == QLatin1String("CODIGO_ESPECIE")) p->SetAsString(edEspecie->Text().trimmed());
    else {
      // The word must be shaped to match the column expression of CondicaoDaPesquisa: same letter
      // case, and wildcards where LIKE is used. With capitals chosen, "silva" becomes "%SILVA%"
      // for "Contendo", "SILVA%" for "Iniciado" and "%SILVA" for "Finalizado"; the comparison
      // operators get it without wildcards.
      QString w = Word_Search->Text().trimmed();
      if (rbMaiusculas->Checked()) w = w.toUpper();
      else if (rbMinusculas->Checked()) w = w.toLower();
      const QString op = ComboBox2->Text();
      if (op == QLatin1String("Contendo")) w = QLatin1Char('%') + w + QLatin1Char('%');
      else if (op == QLatin1String("Iniciado")) w += QLatin1Char('%');
      else if (op == QLatin1String("Finalizado")) w = QLatin1Char('%') + w;
      p->SetAsString(w);
    }
  }
  Q_Titulo->Open();
}

void TF_Instrucao_Titulo::b_instrucaoClick(ui::TObject*) {
  Foca(Edit_Instrucao);
  if (!F_PesquisaGlobal) return;
  QString limite;
  // The company's parameter sets the highest instruction code offered in the search; if it is null
  // or has no row, there is no limit. A typed code is not held to this limit, since
  // Edit_InstrucaoExit checks just existence and permission.
  if (Q_Parametro->Active() && !Q_Parametro->IsEmpty() && !Q_Parametro->Fields(0).IsNull())
    limite = QStringLiteral(" AND codigo_instrucao_cobranca <= ") + rtl::IntToStr(Q_Parametro->Fields(0).AsInteger());
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(
      QStringLiteral("SELECT upper(descricao) \"Descrição\", codigo_instrucao_cobranca \"Código\" FROM KOLVA_FIN.Instrucao_Cobranca\n"
                     " WHERE upper(descricao) LIKE :WordSearch\n"
                     "   AND kolva_fin.pkg_instrucao_cobranca.permissao_usuario(codigo_instrucao_cobranca) = 1") +
      limite + QStringLiteral("\n ORDER BY 1"));
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant escolha;
  F_PesquisaGlobal->Open(escolha);
  if (escolha.isNull()) return;
  Edit_Instrucao->SetText(escolha.toString());
  // Setting the text does not validate it, so the exit handler is called to check the code, load
  // the description and enable or disable the species.
  Edit_InstrucaoExit(Edit_Instrucao);
}

// An empty code just resets the caption and leaves the species as it was. An unknown or forbidden
// code ends in Abort, so nothing after it runs, callers included. A valid one decides whether the
// species field is open for this instruction.
void TF_Instrucao_Titulo::Edit_InstrucaoExit(ui::TObject*) {
  Lb_Instrucao->SetCaption(kNenhum);
  const QString codigo = Edit_Instrucao->Text().trimmed();
  if (codigo.isEmpty()) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT campo_modificacao, descricao,\n"
      "       kolva_fin.pkg_instrucao_cobranca.permissao_usuario(codigo_instrucao_cobranca) permissao\n"
      "  FROM kolva_fin.instrucao_cobranca WHERE codigo_instrucao_cobranca = :codigo"));
  q.ParamByName(QStringLiteral("codigo")).SetAsString(codigo);
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg(QStringLiteral("Instrução cobrança inválida !"), ui::mtError, ui::mbOK);
    Foca(Edit_Instrucao);
    rtl::Abort();
  }
  if (q.FieldByName(QStringLiteral("permissao")).AsInteger() == 0) {
    ui::MessageDlg(instrucao::TextoSemPermissao(q.FieldByName(QStringLiteral("descricao")).AsString()), ui::mtInformation,
                   ui::mbOK);
    rtl::Abort();
  }
  Lb_Instrucao->SetCaption(q.FieldByName(QStringLiteral("descricao")).AsString());
  // "I" marks an instruction that changes the collection species, so the species field is opened.
  // Any other value closes it and clears the species and the account; left behind, they would
  // still be taken as part of the next pending row.
  if (q.FieldByName(QStringLiteral("campo_modificacao")).AsString() == QLatin1String("I")) {
    Edit_Especie->SetEnabled(true);
    b_especie->SetEnabled(true);
    Foca(Edit_Especie);
  } else {
    Edit_Especie->SetEnabled(false);
    b_especie->SetEnabled(false);
    LimpaConta();
    Edit_Especie->SetText(QString());
    Lb_Especie->SetCaption(QString());
    if (ComboBox1->Enabled()) Foca(ComboBox1);
  }
}

void TF_Instrucao_Titulo::b_especieClick(ui::TObject*) {
  Foca(Edit_Especie);
  if (!F_PesquisaGlobal) return;
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT id_especie_cobranca \"Código\", descricao \"Descrição\" FROM KOLVA_FIN.ESPECIE_COBRANCA\n"
      " WHERE upper(descricao) LIKE :WordSearch ORDER BY 2"));
  F_PesquisaGlobal->ResultField = 1;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant escolha;
  F_PesquisaGlobal->Open(escolha);
  if (escolha.isNull()) return;
  Edit_Especie->SetText(escolha.toString());
  Edit_EspecieExit(Edit_Especie);
}

void TF_Instrucao_Titulo::Edit_EspecieExit(ui::TObject*) {
  const QString codigo = Edit_Especie->Text().trimmed();
  // This runs while the species field is in use, where a species is mandatory; the abort also
  // stops a caller such as b_especieClick.
  if (codigo.isEmpty()) {
    ui::MessageDlg(QStringLiteral("É necessário selecionar uma Espécie Cobrança!"), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT descricao, tipo FROM kolva_fin.especie_cobranca WHERE id_especie_cobranca = :codigo"));
  q.ParamByName(QStringLiteral("codigo")).SetAsString(codigo);
  q.Open();
  // The panel is shown for species of type "CO". The account is wiped just when the panel goes
  // from shown to hidden, so moving between two "CO" species keeps what was typed. That account is
  // checked against the new species' bank when titles are added.
  const bool estavaVisivel = pnlContaCorrente->Visible();
  pnlContaCorrente->SetVisible(false);
  if (!q.IsEmpty()) {
    Lb_Especie->SetCaption(q.Fields(0).AsString());
    if (q.Fields(1).AsString() == QLatin1String("CO")) pnlContaCorrente->SetVisible(true);
  }
  if (estavaVisivel && !pnlContaCorrente->Visible()) LimpaConta();
  Lb_Especie->SetCaption(BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_COBRANCA"), QStringLiteral("Descricao"),
                                    QStringLiteral("id_especie_cobranca"), QString(), rtl::Variant(codigo))
                             .toString());
  if (devolucao) InstrucaoDaDevolucao(codigo);
}

// Return mode: the kind of the return's instruction, by whether the new species is collected
// electronically, from the company's return parameters.
void TF_Instrucao_Titulo::InstrucaoDaDevolucao(const QString& especie) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT cobranca_eletronica FROM kolva_fin.especie_cobranca WHERE id_especie_cobranca = :codigo"));
  q.ParamByName(QStringLiteral("codigo")).SetAsString(especie);
  q.Open();
  if (q.IsEmpty()) return;
  const bool eletronica = q.Fields(0).AsInteger() == 1;
  const TDadosDevolucaoInstrucao& d = dadosDevolucao;
  QString coluna;
  // Chooses the parameter column by return type, choice and electronic collection. For example
  // tipo 1 with escolha 1 uses codigo_instrucao_integral if the species is electronic and
  // instrucao_integral_deposito if not. The order counts: tipo 0 with classificacao set is caught
  // first and does not reach the partial or integral cases. A combination not listed leaves the
  // column empty and the instruction as it was.
  if (d.tipo == 6 || (d.tipo == 0 && d.classificacao))
    coluna = eletronica ? QStringLiteral("classificacao_com_envio") : QStringLiteral("classificacao_sem_envio");
  else if ((d.tipo == 0 || d.tipo == 1) && d.escolha == 0)
    coluna = eletronica ? QStringLiteral("codigo_instrucao_parcial") : QStringLiteral("instrucao_parcial_deposito");
  else if ((d.tipo == 0 || d.tipo == 1) && d.escolha == 1)
    coluna = eletronica ? QStringLiteral("codigo_instrucao_integral") : QStringLiteral("instrucao_integral_deposito");
  if (d.tipo == 8)
    coluna = eletronica ? QStringLiteral("devolucao_outra_venda_c_envio") : QStringLiteral("devolucao_outra_venda_s_envio");
  if (coluna.isEmpty() || !Q_Parametros_Financeiro->Active()) return;
  const QString codigo = Q_Parametros_Financeiro->IsEmpty() ? QString() : Q_Parametros_Financeiro->FieldByName(coluna).AsString();
  // The code is set directly, without Edit_InstrucaoExit, so existence and permission are checked
  // later by b_adicionaClick.
  Edit_Instrucao->SetText(codigo);
  Lb_Instrucao->SetCaption(BuscaValor(QStringLiteral("KOLVA_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO"),
                                      QStringLiteral("codigo_instrucao_cobranca"), QString(), rtl::Variant(codigo))
                               .toString());
}

// ---- Search filters ----

void TF_Instrucao_Titulo::CheckBox1Click(ui::TObject*) {
  // Period and settled lists exclude each other, and each handler unticks the other box. The dates
  // go back to today whenever the period is ticked, so an earlier range is not kept.
  const bool periodo = CheckBox1->Checked();
  if (periodo) {
    DataInicial->SetDate(rtl::Date());
    DataFinal->SetDate(rtl::Date());
    CheckBox2->SetChecked(false);
  }
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{rbVencimento, rbEmissao, DataInicial, DataFinal})
    c->SetVisible(periodo);
}

void TF_Instrucao_Titulo::CheckBox2Click(ui::TObject*) {
  const bool pastas = CheckBox2->Checked();
  if (pastas) CheckBox1->SetChecked(false);
  // The species filter is cleared whichever way the box changes, so it cannot stay ticked while
  // hidden. The handler is called directly so that the field and its button are disabled along
  // with it.
  cbEspecie->SetChecked(false);
  cbEspecieClick(cbEspecie);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{cbEspecie, edEspecie, SpeedButton1, lbEspecie}) c->SetVisible(pastas);
}

void TF_Instrucao_Titulo::cbEspecieClick(ui::TObject*) {
  const bool especie = cbEspecie->Checked();
  edEspecie->SetEnabled(especie);
  SpeedButton1->SetEnabled(especie);
  edEspecie->SetColor(especie ? ui::clWindow : ui::clBtnFace);
  if (especie) Foca(edEspecie);
}

void TF_Instrucao_Titulo::SpeedButton1Click(ui::TObject*) {
  Foca(edEspecie);
  if (!F_PesquisaGlobal) return;
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT descricao \"Descrição\", Codigo_especie \"Código\" FROM kolva_fin.especie_titulo\n"
      " WHERE upper(descricao) LIKE :WordSearch ORDER BY 1"));
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = false;
  rtl::Variant escolha;
  F_PesquisaGlobal->Open(escolha);
  if (escolha.isNull()) return;
  edEspecie->SetText(escolha.toString());
  edEspecieExit(edEspecie);
}

void TF_Instrucao_Titulo::edEspecieExit(ui::TObject*) {
  lbEspecie->SetCaption(BuscaValor(QStringLiteral("kolva_fin.especie_titulo"), QStringLiteral("descricao"),
                                   QStringLiteral("codigo_especie"), QString(), rtl::Variant(edEspecie->Text().trimmed()))
                            .toString());
}

void TF_Instrucao_Titulo::b_pesquisaEmpresaLocalClick(ui::TObject*) { SelecionaEmpresaLocal(true); }
// The panel's fields check what was typed only while the panel is shown.
void TF_Instrucao_Titulo::EdtEmpresaLocalExit(ui::TObject*) {
  if (pnlContaCorrente->Visible()) SelecionaEmpresaLocal(false);
}
void TF_Instrucao_Titulo::b_pesquisaContaCorrenteClick(ui::TObject*) { SelecionaContaCorrente(true); }
void TF_Instrucao_Titulo::EdtContaCorrenteExit(ui::TObject*) {
  if (pnlContaCorrente->Visible()) SelecionaContaCorrente(false);
}

// The search and the typed code end in the same lookup. A valid company runs the title search
// again, because that query takes its local company from this field. An empty field is accepted
// here; SelecionaContaCorrente is what insists on it.
void TF_Instrucao_Titulo::SelecionaEmpresaLocal(bool comPesquisa) {
  if (comPesquisa && b_pesquisaEmpresaLocal->Enabled() && F_PesquisaGlobal) {
    F_PesquisaGlobal->Query.Close();
    F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
        "SELECT codigo_empresa \"Código\", razao_social \"Razão Social\" FROM kolva_fis.empresa\n"
        " WHERE upper(razao_social) LIKE :WordSearch ORDER BY 1"));
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    rtl::Variant escolha;
    F_PesquisaGlobal->Open(escolha);
    if (!escolha.isNull()) EdtEmpresaLocal->SetText(escolha.toString());
  }
  const QString texto = EdtEmpresaLocal->Text().trimmed();
  if (texto.isEmpty()) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT razao_social FROM kolva_fis.empresa WHERE codigo_empresa = :codigo"));
  q.ParamByName(QStringLiteral("codigo")).SetAsFloat(rtl::StrToFloat(texto));
  q.Open();
  if (!q.IsEmpty()) {
    lblDescricaoEmpresaLocal->SetCaption(q.Fields(0).AsString());
    B_Pesquisa->Click();
  } else {
    Aviso(QStringLiteral("Empresa Local não cadastrada!"), ui::MB_ICONWARNING);
    lblDescricaoEmpresaLocal->SetCaption(QString());
    Foca(EdtEmpresaLocal);
  }
}

// Returns true once an account of the species' bank, open to the local company, is loaded into
// contaCorrenteSelecionada. Species, its bank and the local company are checked first because the
// candidate query needs them. b_adicionaClick calls it without search as its last check and adds
// nothing if the result is false.
bool TF_Instrucao_Titulo::SelecionaContaCorrente(bool comPesquisa) {
  const QString especie = Edit_Especie->Text().trimmed();
  if (especie.isEmpty()) {
    Aviso(QStringLiteral("Informe a Epécie de Cobrança!"), ui::MB_ICONWARNING);
    Foca(Edit_Especie);
    return false;
  }
  db::TQuery e;
  e.SQL.SetText(QStringLiteral("SELECT codigo_banco FROM kolva_fin.especie_cobranca WHERE id_especie_cobranca = :codigo"));
  e.ParamByName(QStringLiteral("codigo")).SetAsFloat(rtl::StrToFloat(especie));
  e.Open();
  if (e.IsEmpty()) {
    Aviso(QStringLiteral("Espécie de Cobrança não cadastrada!"), ui::MB_ICONWARNING);
    return false;
  }
  if (e.Fields(0).IsNull()) {
    Aviso(QStringLiteral("Banco não informado na Epécie de Cobrança!"), ui::MB_ICONWARNING);
    return false;
  }
  const QString local = EdtEmpresaLocal->Text().trimmed();
  if (local.isEmpty()) {
    Aviso(QStringLiteral("Informe a Empresa Local!"), ui::MB_ICONINFORMATION);
    return false;
  }
  // Candidates belong to the species' bank and either to the local company itself or to a company
  // that the filial table links to it as a branch. The outer SELECT lets the filters below refer
  // to the quoted aliases.
  const QString candidatas = QStringLiteral(
      "SELECT * FROM (SELECT C.numero_conta \"Número\", C.nome \"Descrição\", A.codigo_banco \"Banco\", B.nome \"Nome Banco\",\n"
      "                      A.codigo_agencia \"Agência\", A.nome \"Nome Agência\", C.sequencial_conta_corrente \"Chave\"\n"
      "                 FROM kolva_fin.conta_corrente C, kolva_fin.agencia A, kolva_fin.banco B\n"
      "                WHERE A.sequencial_agencia = C.sequencial_agencia AND B.codigo_banco = A.codigo_banco\n"
      "                  AND A.codigo_banco = :codigo_banco\n"
      "                  AND (C.codigo_empresa = :empresa_local\n"
      "                       OR C.codigo_empresa IN (SELECT F.codigo_empresa FROM kolva_fis.filial F\n"
      "                                                WHERE F.codigo_empresa_filial = :empresa_local))) X\n");
  const double banco = e.Fields(0).AsFloat();
  const double empresaLocal = rtl::StrToFloat(local);
  // Opens the search window over the same candidates and returns the chosen "Chave", the seventh
  // column. The two parameters are set just if the filter mentions them, since the first call
  // passes no filter. The result is null when nothing is chosen or the window does not exist.
  auto escolhe = [&](const QString& filtro, const QString& numero, double chave) {
    rtl::Variant r;
    if (!F_PesquisaGlobal) return r;
    F_PesquisaGlobal->Query.Close();
    F_PesquisaGlobal->Query.SQL.SetText(candidatas + filtro + QStringLiteral(" ORDER BY \"Banco\", \"Número\""));
    F_PesquisaGlobal->Query.ParamByName(QStringLiteral("codigo_banco")).SetAsFloat(banco);
    F_PesquisaGlobal->Query.ParamByName(QStringLiteral("empresa_local")).SetAsFloat(empresaLocal);
    if (F_PesquisaGlobal->Query.Params().FindParam(QStringLiteral("numero")))
      F_PesquisaGlobal->Query.ParamByName(QStringLiteral("numero")).SetAsString(numero);
    if (F_PesquisaGlobal->Query.Params().FindParam(QStringLiteral("chave")))
      F_PesquisaGlobal->Query.ParamByName(QStringLiteral("chave")).SetAsFloat(chave);
    F_PesquisaGlobal->ResultField = 7;
    F_PesquisaGlobal->WordSearch = false;
    F_PesquisaGlobal->Open(r);
    return r;
  };
  double chave = 0;
  if (comPesquisa && b_pesquisaContaCorrente->Enabled()) {
    const rtl::Variant r = escolhe(QString(), QStringLiteral("0"), 0);
    chave = r.isNull() ? 0 : r.toFloat();
  }
  const QString conta = EdtContaCorrente->Text().trimmed();
  if (conta.isEmpty() && !comPesquisa) {
    Aviso(QStringLiteral("Conta Corrente não Informada!\nPreenchimento obrigatório para Instruções de alteração de Espécie de Cobrança."),
          ui::MB_ICONWARNING);
    Foca(EdtContaCorrente);
    return false;
  }
  // The typed number must be a number; it is compared as the account's text ("0": any).
  if (!comPesquisa && !conta.isEmpty()) rtl::StrToFloat(conta);
  // "0" as number and 0 as key each switch off their own test. A typed 1234 gives numero "1234"
  // and chave 0, so the number alone decides; a picked key 57 gives numero "0" and chave 57, so
  // the key alone decides and whatever is in the edit field is ignored.
  const QString numero = comPesquisa || conta.isEmpty() ? QStringLiteral("0") : conta;
  db::TQuery c;
  c.SQL.SetText(candidatas + QStringLiteral(
                                 " WHERE (X.\"Número\" = :numero OR :numero = '0') AND (X.\"Chave\" = :chave OR :chave = 0)"));
  c.ParamByName(QStringLiteral("codigo_banco")).SetAsFloat(banco);
  c.ParamByName(QStringLiteral("empresa_local")).SetAsFloat(empresaLocal);
  c.ParamByName(QStringLiteral("numero")).SetAsString(numero);
  c.ParamByName(QStringLiteral("chave")).SetAsFloat(chave);
  c.Open();
  if (c.IsEmpty()) {
    for (ui::TLabel* l : {lblDescricaoContaCorrente, lblDescricaoBanco, lblDescricaoAgencia}) l->SetCaption(QString());
    Aviso(QStringLiteral("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!"), ui::MB_ICONWARNING);
    Foca(EdtContaCorrente);
    return false;
  }
  // A number can fit several accounts, for instance at two agencies. A single match is taken at
  // once; with more, the clerk picks one from the matches.
  if (c.RecordCount() == 1) {
    chave = c.FieldByName(QStringLiteral("Chave")).AsFloat();
  } else {
    const rtl::Variant r = escolhe(QStringLiteral(" WHERE (X.\"Número\" = :numero OR :numero = '0') AND (X.\"Chave\" = :chave OR :chave = 0)"),
                                   numero, chave);
    chave = r.isNull() ? 0 : r.toFloat();
  }
  contaCorrenteSelecionada->carregaDados(chave);
  // Leaving that choice open gives key 0, which no account is expected to carry; the object is
  // then empty and the caller is told to stop.
  if (contaCorrenteSelecionada->getSequencialContaCorrente() <= 0) return false;
  lblDescricaoContaCorrente->SetCaption(contaCorrenteSelecionada->getDescricaoConta());
  lblDescricaoBanco->SetCaption(rtl::FloatToStr(contaCorrenteSelecionada->getCodigoBanco()) + QStringLiteral(" - ") +
                                contaCorrenteSelecionada->getNomeBanco());
  lblDescricaoAgencia->SetCaption(contaCorrenteSelecionada->getCodigoAgencia() + QStringLiteral(" - ") +
                                  contaCorrenteSelecionada->getNomeAgencia());
  // Writes back the number as registered, so the next check without search finds the account by
  // it.
  EdtContaCorrente->SetText(contaCorrenteSelecionada->getNumeroConta());
  return true;
}

// ---- Search ----

QString TF_Instrucao_Titulo::BaseDaPesquisa() const {
  // The period takes precedence, then the settled lists, then the plain list. The base is wrapped
  // in an outer SELECT so that the conditions added after it can use the quoted aliases. The
  // species condition can be appended with AND because the settled-lists text ends inside its
  // WHERE clause.
  QString base;
  if (CheckBox1->Checked()) base = rbVencimento->Checked() ? Q_Titulo_Vencimento : Q_Titulo_Emissao;
  else if (CheckBox2->Checked())
    base = Q_PastasFechadas + (cbEspecie->Checked() ? QStringLiteral("\n   AND E.CODIGO_ESPECIE = :CODIGO_ESPECIE") : QString());
  else base = sql_anterior_titulo;
  return QStringLiteral("SELECT * FROM (") + base + QStringLiteral(")");
}

QString TF_Instrucao_Titulo::CondicaoDaPesquisa() const {
  // An empty word means no condition, except with "Contendo": there the pattern becomes "%%",
  // which in Oracle still leaves out rows whose column is null.
  if (Word_Search->Text().trimmed().isEmpty() && ComboBox2->Text() != QLatin1String("Contendo")) return QString();
  // The aliases have mixed case and spaces, so the column name has to be quoted. "Favorecido" with
  // capitals and "Contendo" gives WHERE Upper("Favorecido") LIKE :WORD_SEARCH; the word itself is
  // bound by AbreConsultaTitulos.
  QString coluna = pesquisa::Aspas(ComboBox1->Text());
  if (rbMaiusculas->Checked()) coluna = QStringLiteral("Upper(") + coluna + QLatin1Char(')');
  else if (rbMinusculas->Checked()) coluna = QStringLiteral("Lower(") + coluna + QLatin1Char(')');
  static const QStringList ops{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                               QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
  const QString op = ComboBox2->Text();
  // The operator becomes part of the SQL text, so it is taken from the fixed list; a text that is
  // neither in it nor a LIKE option is treated as "=".
  const QString comparacao = (op == QLatin1String("Contendo") || op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado"))
                                 ? QStringLiteral("LIKE")
                                 : (ops.contains(op) ? op : QStringLiteral("="));
  return QStringLiteral("WHERE ") + coluna + QLatin1Char(' ') + comparacao + QStringLiteral(" :WORD_SEARCH");
}

QString TF_Instrucao_Titulo::ExclusaoPendentes() const {
  // With nothing pending there is no condition at all, since NOT IN with an empty list is not
  // valid SQL.
  if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty()) return QString();
  QStringList chaves;
  const int c = Q_Instrucao->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).Index();
  // The rows are counted from 1. With titles 10 and 12 pending the result is WHERE "Chave" NOT IN
  // (10, 12), so a title cannot be picked from the list a second time.
  for (int i = 1; i <= Q_Instrucao->RecordCount(); ++i) chaves << rtl::FloatToStr(Q_Instrucao->ValueAt(i, c).toFloat());
  return QStringLiteral("\nWHERE \"Chave\" NOT IN (") + chaves.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void TF_Instrucao_Titulo::B_PesquisaClick(ui::TObject*) {
  if (devolucao) return;
  // The stored text does not contain the exclusion of pending titles. Montar_SQL_Titulo adds it
  // afresh, so the same search can be rebuilt after each addition or removal.
  sql_apos_pesquisa = BaseDaPesquisa() + QLatin1Char('\n') + kWhere + QLatin1Char('\n') + CondicaoDaPesquisa();
  Montar_SQL_Titulo();
}

// Runs the search in Q_Auxiliar, records the titles found and goes on to add. The visible list is
// then built from the recorded keys, not from the word typed, so it shows the results of several
// searches together.
void TF_Instrucao_Titulo::SpeedButton2Click(ui::TObject*) {
  if (!devolucao) {
    const QString base = BaseDaPesquisa();
    // The titles gathered under key 0 by every search-and-include since the show.
    sql_apos_pesquisa = base + QStringLiteral("\nWHERE \"Chave\" IN (SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0)");
    filtro_pesquisar_incluir = CondicaoDaPesquisa();
    sql_apos_pesquisa2 = base + QLatin1Char('\n') + kWhere + QLatin1Char('\n') + filtro_pesquisar_incluir;
    // The exclusion keeps titles already pending out of the result, so searching for the same
    // title again finds nothing and adds nothing.
    AbreConsultaTitulos(*Q_Auxiliar, QStringLiteral("SELECT * FROM ( ") + sql_apos_pesquisa2 + QStringLiteral(" ) ") +
                                         ExclusaoPendentes());
    std::vector<rtl::Variant> chaves;
    for (Q_Auxiliar->First(); !Q_Auxiliar->Eof(); Q_Auxiliar->Next()) chaves.emplace_back(Q_Auxiliar->FieldByName(QStringLiteral("Chave")).AsFloat());
    // The keys must be recorded before the list is reopened, because its SQL reads them from the
    // temporary table.
    InsereClausulaIn(0, chaves);
    Montar_SQL_Titulo();
    // With no rows marked, b_adicionaClick takes its single-title path and works on the list's
    // current row.
    DBGrid1->ClearSelection();
  }
  if (Q_Auxiliar->Active() && !Q_Auxiliar->IsEmpty()) b_adicionaClick(b_adiciona);
}

void TF_Instrucao_Titulo::Montar_SQL_Titulo() {
  if (devolucao) return;
  // The search text is wrapped once more so that the exclusion can follow it as a WHERE of its
  // own, whatever conditions the search already has.
  AbreTitulos(QStringLiteral("SELECT * FROM ( ") + sql_apos_pesquisa + QStringLiteral(" ) ") + ExclusaoPendentes());
}

void TF_Instrucao_Titulo::b_selecionaClick(ui::TObject*) {
  DBGrid1->SelectAll();
  Q_Titulo->First();
}

void TF_Instrucao_Titulo::DBGrid1TitleClick(ui::TColumn* Column) {
  if (Column && Column->Field()) OrdenaPorColuna(Column->Field()->FieldName());
}

void TF_Instrucao_Titulo::OrdenaPorColuna(const QString& coluna) {
  QString sql = Q_Titulo->SQL.Text();
  // The first sort wraps the text and appends the marker with its ORDER BY; a later one cuts at
  // the marker and writes the new column, so orderings do not pile up. The order lives just in
  // Q_Titulo's text and is gone when Montar_SQL_Titulo rebuilds it.
  const int i = sql.lastIndexOf(kOrderT);
  if (i >= 0) sql = sql.left(i);
  else sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") X\n");
  sql += kOrderT + QStringLiteral("\nORDER BY ") + pesquisa::Aspas(coluna);
  AbreTitulos(sql);
}

// ---- Pending list ----

void TF_Instrucao_Titulo::ConfiguraComplementoPendente() {
  // Sets the dialog's complement field up from temComplemento_ and tipoComplemento_, so
  // b_adicionaClick must load these first. The function passed writes to the current pending row,
  // which therefore has to be in edit or insert state when it is called.
  instrucao::ConfiguraComplemento(F_Instrucao_Titulo_Detalhe->DBEdit1, temComplemento_, tipoComplemento_, [this](const QString& t) {
    Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(t);
  });
}

QString TF_Instrucao_Titulo::ComplementoDevolucao() const {
  const TDadosDevolucaoInstrucao& d = dadosDevolucao;
  double valor = 0;
  // Works out the amount for one return. Composition "O" uses the surcharge discount rounded to
  // cents; a return with agrupado 1 uses the total discount; the others use either the discount
  // plus ICMS-ST or total_geral, depending on escolha and tipo.
  if (d.composicao != QLatin1String("O")) {
    if (d.agrupado != 1) {
      if (d.escolha != 0 || d.tipo == 3 || d.tipo == 6) {
        const double s = d.total_desconto_2 + d.total_valor_icms_st;
        const double aberto = Q_Titulo->FieldByName(QStringLiteral("VALOR_ABERTO")).AsFloat();
        // The amount is limited to what is still open: a discount of 30 plus ICMS-ST of 5 gives
        // 35, but with 20 open the complement is 20.
        valor = aberto >= s ? s : aberto;
      } else {
        valor = d.total_geral;
      }
    } else {
      const double v = Q_Titulo->FieldByName(QStringLiteral("Valor")).AsFloat();
      const double abatimento = Q_Titulo->FieldByName(QStringLiteral("Abatimento")).AsFloat();
      // Limited to the title's amount less its abatement. With an amount of 100 and an abatement
      // of 20, a discount of 90 is cut to 80, while a discount of 50 passes unchanged.
      valor = v < abatimento + d.total_desconto ? v - abatimento : d.total_desconto;
    }
  } else {
    valor = Truncar(d.desconto_sobrepreco);
  }
  // Plain decimal form (no thousands separators), so that the amounts add up on the server.
  return rtl::FloatToStr(valor);
}

// Copies the list's current title and the window's fields into the pending row, which must already
// be appended. A null complement or observation leaves the row's own value alone, such as the
// amount of a return or what the dialog wrote; a text that is not null replaces it.
void TF_Instrucao_Titulo::PreenchePendente(const QString& data, const QString& complemento, const QString& observacao) {
  auto f = [this](const char* n) -> db::TField& { return Q_Instrucao->FieldByName(QString::fromLatin1(n)); };
  auto t = [this](const char* n) -> db::TField& { return Q_Titulo->FieldByName(QString::fromLatin1(n)); };
  f("SEQUENCIAL_TITULO_RECEBER").SetValue(t("Chave").Value());
  f("CODIGO_INSTRUCAO_COBRANCA").SetAsString(Edit_Instrucao->Text().trimmed());
  f("DATA").SetAsString(data);
  f("DESCRICAO_INSTRUCAO").SetAsString(Lb_Instrucao->Caption());
  // Filled just for a change of species. b_confirmarClick looks at this field to decide whether
  // the fine and daily interest need recalculating.
  f("ID_ESPECIE_COBRANCA").SetAsString(Edit_Especie->Enabled() ? Edit_Especie->Text().trimmed() : QString());
  f("NUMERO_TITULO").SetValue(t("Numero").Value());
  f("NUMERO_TITULO_BANCO").SetValue(t("numero_titulo_banco").Value());
  f("DATA_VENCIMENTO").SetValue(t("Vencimento").Value());
  f("VALOR").SetValue(t("Valor").Value());
  f("FAVORECIDO").SetAsString(t("Favorecido").AsString().left(40));
  // The account goes along just while the panel is shown; otherwise the field is cleared and the
  // instruction is stored without an account.
  if (pnlContaCorrente->Visible()) f("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(contaCorrenteSelecionada->getSequencialContaCorrente());
  else f("SEQUENCIAL_CONTA_CORRENTE").Clear();
  if (!complemento.isNull()) f("COMPLEMENTO").SetAsString(complemento);
  if (!observacao.isNull()) f("OBSERVACAO").SetAsString(observacao);
}

void TF_Instrucao_Titulo::b_adicionaClick(ui::TObject*) {
  // The account is checked before anything is appended, so a refusal leaves no half-filled row in
  // the pending list.
  if (pnlContaCorrente->Visible() && !SelecionaContaCorrente(false)) return;
  db::TQuery k;
  // The instruction is read again here because its code may have been set without the exit
  // handler, as in a return, and because the complement's settings are needed for the dialog.
  k.SQL.SetText(QStringLiteral(
      "SELECT descricao, tipo_complemento, complemento tem_complemento,\n"
      "       kolva_fin.pkg_instrucao_cobranca.permissao_usuario(codigo_instrucao_cobranca) permissao\n"
      "  FROM kolva_fin.instrucao_cobranca WHERE codigo_instrucao_cobranca = :codigo"));
  k.ParamByName(QStringLiteral("codigo")).SetAsString(Edit_Instrucao->Text().trimmed());
  k.Open();
  if (k.IsEmpty()) {
    ui::MessageDlg(QStringLiteral("Instrução cobrança inválida !"), ui::mtError, ui::mbOK);
    Foca(Edit_Instrucao);
    rtl::Abort();
  }
  if (k.FieldByName(QStringLiteral("permissao")).AsInteger() == 0) {
    ui::MessageDlg(instrucao::TextoSemPermissao(k.FieldByName(QStringLiteral("descricao")).AsString()), ui::mtInformation, ui::mbOK);
    rtl::Abort();
  }
  temComplemento_ = k.FieldByName(QStringLiteral("tem_complemento")).AsInteger() == 1;
  tipoComplemento_ = k.FieldByName(QStringLiteral("tipo_complemento")).AsString();
  const QString hoje = Data(rtl::Date());
  const bool trocaEspecie = Edit_Especie->Enabled();
  // The row is appended before the dialog opens, since the dialog edits it in place. Each way out
  // below therefore has to post or cancel it.
  Q_Instrucao->Append();
  ConfiguraComplementoPendente();
  if (devolucao) Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(ComplementoDevolucao());
  if (DBGrid1->SelectedCount() <= 1) {
    // Filled before the dialog so that it opens with the title's data; the null texts keep the
    // complement set just above for a return.
    PreenchePendente(hoje, QString(), QString());
    if (!trocaEspecie) {
      if (F_Instrucao_Titulo_Detalhe->ShowModal() != ui::mrOk) {
        Q_Instrucao->Cancel();
        EstadoBotoes();
        return;
      }
    } else {
      // A change of species skips the dialog: the new species' code is the complement and "." the
      // observation.
      PreenchePendente(hoje, Edit_Especie->Text(), QStringLiteral("."));
    }
    Q_Instrucao->Post();
    valor_total += Q_Instrucao->FieldByName(QStringLiteral("VALOR")).AsFloat();
  } else {
    // For several titles the dialog is shown once, and its date, complement and observation are
    // then copied to each selected title.
    QString data = hoje, complemento, observacao;
    Q_Instrucao->FieldByName(QStringLiteral("DATA")).SetAsString(hoje);
    if (!trocaEspecie) {
      if (F_Instrucao_Titulo_Detalhe->ShowModal() != ui::mrOk) {
        Q_Instrucao->Cancel();
        EstadoBotoes();
        if (!devolucao) Montar_SQL_Titulo();
        return;
      }
      data = Q_Instrucao->FieldByName(QStringLiteral("DATA")).AsString();
      complemento = Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).AsString();
      observacao = F_Instrucao_Titulo_Detalhe->DBMemo1->Text();
    } else {
      complemento = Edit_Especie->Text();
      observacao = QStringLiteral(".");
    }
    const std::vector<db::TBookmark> selecionados = DBGrid1->SelectedRows();
    const db::TBookmark volta = Q_Titulo->GetBookmark();
    bool primeiro = true;
    for (Q_Titulo->First(); !Q_Titulo->Eof(); Q_Titulo->Next()) {
      // Goes through the list in its own order and compares bookmarks, because PreenchePendente
      // reads from the current title; the selection alone would not position the query.
      if (std::find(selecionados.begin(), selecionados.end(), Q_Titulo->GetBookmark()) == selecionados.end()) continue;
      // The row appended for the dialog is used for the first title found, and further rows are
      // appended from the second on. Three selected titles thus need two more appends.
      if (!primeiro) {
        Q_Instrucao->Append();
        ConfiguraComplementoPendente();
      }
      primeiro = false;
      PreenchePendente(data, complemento, observacao);
      Q_Instrucao->Post();
      valor_total += Q_Instrucao->FieldByName(QStringLiteral("VALOR")).AsFloat();
    }
    // If none of the marked rows was found in the list, the row opened for the dialog is still
    // unused and must be dropped.
    if (primeiro) Q_Instrucao->Cancel();
    if (Q_Titulo->Active() && !Q_Titulo->IsEmpty()) Q_Titulo->GotoBookmark(volta);
  }
  // Rebuilding the list takes the titles just added out of it. In a return the list stays as it is
  // until the confirmation.
  if (!devolucao) Montar_SQL_Titulo();
  EstadoBotoes();
}

void TF_Instrucao_Titulo::b_removeClick(ui::TObject*) {
  if (Q_Instrucao->Active() && !Q_Instrucao->IsEmpty()) {
    // The amount has to be subtracted before the deletion, because afterwards the query stands on
    // another row. The list is then rebuilt, and a title taken off the pending list can appear in
    // it again.
    valor_total -= Q_Instrucao->FieldByName(QStringLiteral("VALOR")).AsFloat();
    Q_Instrucao->Delete();
  }
  if (!devolucao) Montar_SQL_Titulo();
  EstadoBotoes();
}

// ---- Confirmation ----

void TF_Instrucao_Titulo::b_confirmarClick(ui::TObject*) {
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  // A transaction is started, and later committed, just when none is open and this is not a
  // return. If one is already running, its owner decides about the commit.
  const bool propria = !devolucao && base && !base->InTransaction();
  if (propria) base->StartTransaction();
  // In a return the transaction is the wizard's: a confirmation that fails takes back its own rows
  // and their links to the return, and leaves what came before it in the transaction.
  const bool marco = devolucao && base && base->InTransaction();
  auto executa = [](const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  };
  if (marco) executa(QStringLiteral("SAVEPOINT INSTRUCAO_TITULO"));
  // Keys are collected apart and passed on just after success, so chavesDestaExecucao_ does not
  // get keys of rows that were rolled back.
  std::vector<double> gravadas;
  try {
    for (Q_Instrucao->First(); !Q_Instrucao->Eof(); Q_Instrucao->Next()) {
      auto f = [this](const char* n) -> db::TField& { return Q_Instrucao->FieldByName(QString::fromLatin1(n)); };
      const double chave = ProximaSequencia(QStringLiteral("kolva_fin.sq_instrucao_titulo"));
      db::TQuery ins;
      ins.SQL.SetText(QStringLiteral(
          "INSERT INTO KOLVA_FIN.Instrucao_Titulo (sequencial_instrucao_receber, codigo_instrucao_cobranca,\n"
          "       sequencial_titulo_receber, data, usuario, complemento, observacao, seq_conta_corrente)\n"
          "VALUES (:sequencial_instrucao_receber, :codigo_instrucao_cobranca, :sequencial_titulo_receber, :data,\n"
          "        uid, :complemento, :observacao, :seq_conta_corrente)"));
      ins.ParamByName(QStringLiteral("sequencial_instrucao_receber")).SetAsFloat(chave);
      ins.ParamByName(QStringLiteral("codigo_instrucao_cobranca")).SetValue(f("CODIGO_INSTRUCAO_COBRANCA").Value());
      ins.ParamByName(QStringLiteral("sequencial_titulo_receber")).SetValue(f("SEQUENCIAL_TITULO_RECEBER").Value());
      ins.ParamByName(QStringLiteral("data")).SetAsDateTime(f("DATA").AsDateTime());
      ins.ParamByName(QStringLiteral("complemento")).SetAsString(f("COMPLEMENTO").AsString());
      ins.ParamByName(QStringLiteral("observacao")).SetAsString(f("OBSERVACAO").AsString());
      // An account of 0 means none and is sent as null. Giving the parameter a number first and
      // emptying it afterwards leaves it a numeric parameter without a value.
      if (f("SEQUENCIAL_CONTA_CORRENTE").AsFloat() != 0)
        ins.ParamByName(QStringLiteral("seq_conta_corrente")).SetAsFloat(f("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
      else
        ins.ParamByName(QStringLiteral("seq_conta_corrente")).SetAsFloat(0), ins.ParamByName(QStringLiteral("seq_conta_corrente")).Value = rtl::Variant();
      ins.ExecSQL();
      gravadas.push_back(chave);
      // A return links each instruction to its return document and records the title under key 5.
      // The SQL built at the end of this method uses that key to take the title out of the list.
      if (devolucao) {
        db::TQuery r;
        r.SQL.SetText(QStringLiteral(
            "BEGIN kolva_ven.pkg_devolucao_pedido.relaciona_instrucao(:id_devolucao_pedido, :sequencial_instrucao_receber); END;"));
        r.ParamByName(QStringLiteral("id_devolucao_pedido")).SetAsFloat(dadosDevolucao.id_devolucao_pedido);
        r.ParamByName(QStringLiteral("sequencial_instrucao_receber")).SetAsFloat(chave);
        r.ExecSQL();
        InsereClausulaIn(5, rtl::Variant(f("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
      } else if (!f("ID_ESPECIE_COBRANCA").IsNull()) {
        db::TQuery e;
        e.SQL.SetText(QStringLiteral(
            "SELECT tipo, codigo_banco, percentual_mora_diaria, multa FROM kolva_fin.especie_cobranca\n"
            " WHERE id_especie_cobranca = :id"));
        e.ParamByName(QStringLiteral("id")).SetValue(f("ID_ESPECIE_COBRANCA").Value());
        e.Open();
        if (!e.IsEmpty()) {
          db::TQuery t;
          t.SQL.SetText(QStringLiteral(
              "SELECT * FROM KOLVA_FIN.V_Titulo_Receber WHERE data_baixa IS NULL AND sequencial_titulo_receber = :chave"));
          t.ParamByName(QStringLiteral("chave")).SetValue(f("SEQUENCIAL_TITULO_RECEBER").Value());
          t.Open();
          // The charges are recalculated just for an open title of origin "D" that moves to a "CO"
          // species of another bank. With the same bank, another origin or another species type,
          // the title keeps its fine and daily interest.
          if (!t.IsEmpty() && t.FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("D") &&
              e.Fields(0).AsString() == QLatin1String("CO") &&
              t.FieldByName(QStringLiteral("CODIGO_BANCO")).AsString() != e.Fields(1).AsString()) {
            // A setting that cannot be read gives an empty text, so a configuration problem does
            // not stop the confirmation. EAbort is passed on, because it is a deliberate stop.
            auto config = [](const char* nome) {
              try {
                return ConfigKolva(QString::fromLatin1(nome)).toString().toUpper();
              } catch (const rtl::EAbort&) {
                throw;
              } catch (...) {
                return QString();
              }
            };
            const double valor = t.FieldByName(QStringLiteral("VALOR")).AsFloat();
            db::TQuery u;
            u.SQL.SetText(QStringLiteral(
                "UPDATE kolva_fin.titulo_receber SET multa = :multa, mora_diaria = :mora_diaria\n"
                " WHERE sequencial_titulo_receber = :chave"));
            // Both charges come from the title's amount and the new species' rates: field 3 is the
            // fine, field 2 the daily interest. The method for each is a configuration setting.
            u.ParamByName(QStringLiteral("multa")).SetAsFloat(MultaPorMetodo(valor, e.Fields(3).AsFloat(), config("CALCULO_MULTA")));
            u.ParamByName(QStringLiteral("mora_diaria"))
                .SetAsFloat(MoraPorMetodo(valor, e.Fields(2).AsFloat(), config("CALCULO_MORA")));
            u.ParamByName(QStringLiteral("chave")).SetValue(f("SEQUENCIAL_TITULO_RECEBER").Value());
            u.ExecSQL();
          }
        }
      }
    }
    if (propria) base->Commit();
  } catch (...) {
    // The state is tested again since the transaction may already have ended when the error
    // arrives. After the rollback the error goes on to the caller, and the pending rows are still
    // in memory for another attempt.
    if (propria && base->InTransaction()) base->Rollback();
    if (marco && base->InTransaction()) executa(QStringLiteral("ROLLBACK TO SAVEPOINT INSTRUCAO_TITULO"));
    throw;
  }
  // From here on the instructions are written; FormClose uses these keys if the clerk rejects the
  // total of a return.
  chavesDestaExecucao_.insert(chavesDestaExecucao_.end(), gravadas.begin(), gravadas.end());
  Atualiza_Dados();
  b_confirmar->SetEnabled(false);
  b_remove->SetEnabled(false);
  if (devolucao) {
    QString sql = Q_Titulo->SQL.Text();
    // Relies on a text that ends inside its WHERE clause and names the title table T, as the
    // window's own base text does. Another confirmation appends the same condition again, which
    // does not change the result; reopening the query makes it read the enlarged key list.
    sql += QStringLiteral("\n AND T.SEQUENCIAL_TITULO_RECEBER NOT IN (SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 5)");
    AbreTitulos(sql);
  } else {
    Foca(Edit_Instrucao);
  }
  ui::MessageDlg(QStringLiteral("Operação confirmada !"), ui::mtInformation, ui::mbOK);
}

void TF_Instrucao_Titulo::Atualiza_Dados() {
  // Closing and reopening empties the pending list, whose rows have been written by now. The
  // running total is set back to 0 with it, since it is not derived from the rows.
  Q_Instrucao->Close();
  Q_Instrucao->Open();
  // In a return the instruction code stays, as it was derived from the return and not typed for
  // this batch.
  if (!devolucao) Edit_Instrucao->SetText(QString());
  Edit_Especie->SetText(QString());
  Lb_Instrucao->SetCaption(QString());
  Lb_Especie->SetCaption(QString());
  LimpaConta();
  valor_total = 0;
  Label6->SetMoney(0);
}

void TF_Instrucao_Titulo::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  const TDadosDevolucaoInstrucao& d = dadosDevolucao;
  // The total is checked on closing just for a return that is not grouped, of tipo 0 or 1, with
  // escolha 1 and a composition other than "O". Other returns, and the ordinary use of the window,
  // close without this comparison.
  if (devolucao && d.agrupado == 0 && (d.tipo == 0 || d.tipo == 1) && d.escolha == 1 && d.composicao != QLatin1String("O")) {
    db::TQuery q;
    // Adds up the complements of the integral instruction over the titles linked to the order,
    // including ones written before this show. The complement is a text column, hence to_number,
    // and NVL gives 0 when there are no rows.
    q.SQL.SetText(QStringLiteral(
        "SELECT NVL(SUM(to_number(I.complemento)), 0) FROM kolva_fin.instrucao_titulo I\n"
        " WHERE I.codigo_instrucao_cobranca = :codigo_instrucao_cobranca\n"
        "   AND I.sequencial_titulo_receber IN (SELECT R.sequencial_titulo_receber\n"
        "                                         FROM kolva_fin.relacionamento_titulo_receber R\n"
        "                                        WHERE R.sequencial_pedido = :sequencial_pedido)"));
    q.ParamByName(QStringLiteral("codigo_instrucao_cobranca")).SetAsFloat(d.codigo_instrucao_integral);
    q.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(d.sequencial_pedido);
    q.Open();
    const double soma = q.Fields(0).AsFloat();
    // Compared in cents so that binary fractions do not count as a difference: 33,34 + 33,33 +
    // 33,33 matches 100,00 as 10000 on both sides. A "yes" to the question closes the window
    // despite the difference.
    if (std::llround(soma * 100) != std::llround(d.total_desconto * 100)) {
      const QString texto = QStringLiteral("Valor da Instrução (R$ ") + rtl::FormatFloat(QStringLiteral("###,###,##0.00"), soma) +
                            QStringLiteral(") não confere com o Valor Total da Devolução (R$ ") +
                            rtl::FormatFloat(QStringLiteral("###,###,##0.00"), d.total_desconto) +
                            QStringLiteral("). Deseja Continuar!");
      if (ui::MessageDlg(texto, ui::mtInformation, ui::mbYesNo) != ui::mrYes) {
        // Only the instructions written by this window go; older ones of the order stay.
        for (double chave : chavesDestaExecucao_) {
          db::TQuery del;
          del.SQL.SetText(QStringLiteral("DELETE FROM kolva_fin.instrucao_titulo WHERE sequencial_instrucao_receber = :chave"));
          del.ParamByName(QStringLiteral("chave")).SetAsFloat(chave);
          del.ExecSQL();
        }
        // Emptied so that a second attempt to close does not go through keys already deleted.
        // caNone keeps the window open, and Abort leaves before the base class handles the
        // closing.
        chavesDestaExecucao_.clear();
        Action = ui::caNone;
        rtl::Abort();
      }
    }
  }
  TF_Single_Form::FormClose(Sender, Action);
}
