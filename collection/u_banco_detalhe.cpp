// The bank window and the statement mapping window.
#include "collection/u_banco_detalhe.h"

#include <memory>

#include "collection/u_banco.h"
#include "collection/u_detalhe_banco_cheque.h"
#include "collection/u_tipocodbar.h"
#include "core/c_global_form.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Edits one bank row together with its bar-code types, statement mappings and financial products,
// and holds the small window that edits one statement mapping. The bank row is not copied: the
// fields bind to the data source of the list that owns the window. Showing the window reloads the
// three detail queries for the current bank code, then locks the identifying fields if slips of
// that bank were homologated. Adding a detail first saves the bank through GravaEEdita and puts it
// back in edit. The details use cached updates, each with its own write statements, and take the
// bank code from the bank row.
TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;

namespace {

// Captions are created with an empty component name, as nothing looks them up later. The height is
// fixed at 16, so callers place the field 16 below the caption's top, for example caption at y 4
// and field at y 20.
ui::TLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 180) {
  auto* l = new ui::TLabel(pai, QString(), texto);
  l->SetBounds(x, y, w, 16);
  return l;
}

ui::TSpeedButton* Botao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int w = 90, int h = 26) {
  auto* b = new ui::TSpeedButton(pai, nome, texto);
  b->SetBounds(x, y, w, h);
  return b;
}

// Clicks a button from its menu entry when the button may be used.
void Pressiona(ui::TSpeedButton* b) {
  // A menu entry or double click can arrive while the button is disabled or hidden. The test makes
  // those routes obey the same state as the button itself.
  if (b->Enabled() && b->Visible()) b->Click();
}

}  // namespace

namespace banco {

// Tells whether a homologation record exists for an account of the bank, either directly through
// the account's agency or through the agency of its corresponding account. COUNT(*) over DUAL
// yields one row with 1 or 0, so Fields(0) can be read without an empty test. A null code answers
// false without a query.
bool TemHomologacao(const rtl::Variant& codigoBanco) {
  if (codigoBanco.isNull()) return false;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT COUNT(*) FROM DUAL\n"
      " WHERE EXISTS (SELECT 1 FROM KOLVA_FIN.HOMOLOGACAO_BOLETO H\n"
      "                INNER JOIN KOLVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE\n"
      "                INNER JOIN KOLVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
      "                WHERE A.CODIGO_BANCO = :CODIGO_BANCO)\n"
      "    OR EXISTS (SELECT 1 FROM KOLVA_FIN.HOMOLOGACAO_BOLETO H\n"
      "                INNER JOIN KOLVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = H.SEQUENCIAL_CONTA_CORRENTE\n"
      "                INNER JOIN KOLVA_FIN.CONTA_CORRENTE CB ON CB.SEQUENCIAL_CONTA_CORRENTE = C.SEQ_CONTA_CORRESPONDENTE\n"
      "                INNER JOIN KOLVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CB.SEQUENCIAL_AGENCIA\n"
      "                WHERE A.CODIGO_BANCO = :CODIGO_BANCO)"));
  // The parameter stands in both EXISTS branches and is bound once by name, so both look for the
  // same bank.
  q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(codigoBanco);
  q.Open();
  return q.Fields(0).AsInteger() > 0;
}

}  // namespace banco

// ---- Statement mapping window ----

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(ui::TComponent* AOwner, db::TDataSource* ds)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Banco_Detalhe_Extrato_Bancario")), ds_(ds) {
  SetCaption(QStringLiteral("Banco Extrato Bancário"));
  resize(560, 320);
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  auto* p = new ui::TPanel(this, QStringLiteral("Panel1"));
  p->SetBounds(0, 44, 560, 270);
  Rotulo(p, QStringLiteral("Descrição"), 8, 4);
  // The window edits the mapping row held by the data source passed in. It runs no query of its
  // own to load that row.
  DBEdit_Descricao = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Descricao"), ds, QStringLiteral("HISTORICO_CORRESPONDENTE"), 8, 20, 520);
  DBEdit_Descricao->SetCharCase(ui::ecUpperCase);
  Rotulo(p, QStringLiteral("Histórico Bancário Crédito"), 8, 50);
  DBEdit_Credito = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Credito"), ds, QStringLiteral("CODIGO_HISTORICO_BANCARIO"), 8, 66, 80);
  b_credito = Botao(p, QStringLiteral("b_credito"), QStringLiteral("..."), 90, 66, 24, 24);
  DBEdit_DescCredito = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_DescCredito"), ds, QStringLiteral("DESC_HIST_CRE"), 118, 66, 410);
  Rotulo(p, QStringLiteral("Histórico Bancário Débito"), 8, 96);
  DBEdit_Debito = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Debito"), ds, QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), 8, 112, 80);
  b_debito = Botao(p, QStringLiteral("b_debito"), QStringLiteral("..."), 90, 112, 24, 24);
  DBEdit_DescDebito = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_DescDebito"), ds, QStringLiteral("DESC_HIST_DEB"), 118, 112, 410);
  // The two descriptions come from joined tables and are written by Verifica from the code typed
  // beside them. They are read-only and left out of the tab order so the clerk moves from code to
  // code.
  for (ui::TDBEdit* e : {DBEdit_DescCredito, DBEdit_DescDebito}) {
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(ui::clMenu);
  }
  DBCheckBox_Atualiza = new ui::TDBCheckBox(p, QStringLiteral("DBCheckBox_Atualiza"), QStringLiteral("Atualiza Extrato"));
  DBCheckBox_Atualiza->ValueChecked = QStringLiteral("1");
  DBCheckBox_Atualiza->ValueUnchecked = QStringLiteral("0");
  DBCheckBox_Atualiza->SetDataSource(ds);
  DBCheckBox_Atualiza->SetDataField(QStringLiteral("ATUALIZA_EXTRATO"));
  DBCheckBox_Atualiza->SetBounds(8, 146, 160, 20);
  RG_FormaBusca = new ui::TDBRadioGroup(p, QStringLiteral("RG_FormaBusca"), QStringLiteral("Forma Busca"));
  RG_FormaBusca->SetItems({QStringLiteral("Texto Exato"), QStringLiteral("Texto Iniciado Por")});
  // Items and values pair by position: "Texto Exato" stores 0 and "Texto Iniciado Por" stores 1.
  // The DECODE in Q_HistConcBanco spells out the same pairs for the grid, so a new search form has
  // to be added in both places.
  RG_FormaBusca->Values = {QStringLiteral("0"), QStringLiteral("1")};
  RG_FormaBusca->SetDataSource(ds);
  RG_FormaBusca->SetDataField(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"));
  RG_FormaBusca->SetBounds(8, 172, 300, 70);
  DBEdit_Credito->SetLookupButton(b_credito);
  DBEdit_Debito->SetLookupButton(b_debito);
  b_credito->OnClick = [this](ui::TObject* s) { b_creditoClick(s); };
  b_debito->OnClick = [this](ui::TObject* s) { b_debitoClick(s); };
  // Leaving a code field checks the code and refreshes its description, so typed codes get the
  // same check as codes picked in the search.
  DBEdit_Credito->OnExit = [this](ui::TObject* s) { DBEdit_CreditoExit(s); };
  DBEdit_Debito->OnExit = [this](ui::TObject* s) { DBEdit_DebitoExit(s); };
  FirstTabField = DBEdit_Descricao;
}

// Lets the clerk pick a credit or debit history in the shared search window, writes the code to
// the matching column and hands over to Verifica for the description. It does nothing when the
// search window does not exist.
void TF_Banco_Detalhe_Extrato_Bancario::Pesquisa(bool credito) {
  if (!F_PesquisaGlobal) return;
  ui::TDBEdit* e = credito ? DBEdit_Credito : DBEdit_Debito;
  if (e->CanFocus()) e->SetFocus();
  F_PesquisaGlobal->Query.Close();
  // The search window is shared, so its query is closed before the text is replaced. Only the
  // fixed letters C or D are put into the text; the words searched for go through the :WordSearch
  // parameter.
  F_PesquisaGlobal->Query.SQL.SetText(
      QStringLiteral("SELECT H.DESCRICAO \"Descrição\", H.CODIGO_HISTORICO_BANCARIO \"Código\"\n"
                     "  FROM KOLVA_FIN.HISTORICO_BANCARIO H\n"
                     " INNER JOIN KOLVA_FIN.ESPECIE_MOVIMENTO ESP ON ESP.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
                     " WHERE ESP.TIPO = '%1' AND H.DESCRICAO LIKE :WordSearch\n"
                     " ORDER BY H.DESCRICAO")
          .arg(credito ? QStringLiteral("C") : QStringLiteral("D")));
  // The description is shown first and the code second, so the result is taken from column 2.
  // Swapping the select columns would need this number changed too.
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant codigo;
  F_PesquisaGlobal->Open(codigo);
  // A null result means nothing was chosen, and the row must keep its code and its state.
  if (codigo.isNull()) return;
  db::TDataSet* d = ds_->DataSet();
  // A field can be written only while its row is in insert or edit state, and the window may have
  // been opened on a row that is merely being browsed.
  if (!Editando(*d)) d->Edit();
  d->FieldByName(credito ? QStringLiteral("CODIGO_HISTORICO_BANCARIO") : QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"))
      .SetValue(codigo);
  Verifica(credito);
}

void TF_Banco_Detalhe_Extrato_Bancario::b_creditoClick(ui::TObject*) { Pesquisa(true); }
void TF_Banco_Detalhe_Extrato_Bancario::b_debitoClick(ui::TObject*) { Pesquisa(false); }
void TF_Banco_Detalhe_Extrato_Bancario::DBEdit_CreditoExit(ui::TObject*) { Verifica(true); }
void TF_Banco_Detalhe_Extrato_Bancario::DBEdit_DebitoExit(ui::TObject*) { Verifica(false); }

// Checks the credit or debit code of the current row and brings its description in line. An empty
// code clears the description; an unknown code or one of the wrong type shows a message, returns
// the focus and aborts, so the caller's remaining steps do not run.
void TF_Banco_Detalhe_Extrato_Bancario::Verifica(bool credito) {
  db::TDataSet* d = ds_->DataSet();
  // The flag stops a nested call, which the message box or the focus change below could bring
  // about while the first check is still running.
  if (!d || !d->Active() || verificando_) return;
  verificando_ = true;
  // The flag is reset by a destructor because recusa leaves by exception. A plain assignment at
  // the end would be skipped then, and later checks would return at once without checking.
  struct Fim {
    bool& b;
    ~Fim() { b = false; }
  } fim{verificando_};
  const db::TField& codigo =
      d->FieldByName(credito ? QStringLiteral("CODIGO_HISTORICO_BANCARIO") : QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"));
  db::TField& descricao = d->FieldByName(credito ? QStringLiteral("DESC_HIST_CRE") : QStringLiteral("DESC_HIST_DEB"));
  // Writes only on a real difference, so tabbing through an unchanged code does not put the row
  // into edit. Null and empty text both read as "" through toString, which is why the null state
  // is compared as well.
  auto escreve = [&](const rtl::Variant& v) {
    if (descricao.Value().toString() == v.toString() && descricao.IsNull() == v.isNull()) return;
    if (!Editando(*d)) d->Edit();
    descricao.SetValue(v);
  };
  if (Vazio(codigo)) {
    escreve(rtl::Variant());
    return;
  }
  ui::TDBEdit* e = credito ? DBEdit_Credito : DBEdit_Debito;
  // Does not return: Abort raises the silent exception after the message is closed. The tests
  // below rely on this and need no return of their own.
  auto recusa = [&](const QString& texto) {
    ui::MessageDlgCaption(ui::kCaptionInformacao, texto, ui::mtInformation, ui::mbOK);
    if (e->CanFocus()) e->SetFocus();
    rtl::Abort();
  };
  db::TQuery q;
  // The outer join keeps a history whose movement species is missing. It then has an empty type
  // and is refused as the wrong type, not reported as nonexistent.
  q.SQL.SetText(QStringLiteral(
      "SELECT H.DESCRICAO, ESP.TIPO FROM KOLVA_FIN.HISTORICO_BANCARIO H\n"
      "  LEFT OUTER JOIN KOLVA_FIN.ESPECIE_MOVIMENTO ESP ON ESP.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO\n"
      " WHERE H.CODIGO_HISTORICO_BANCARIO = :CODIGO"));
  q.ParamByName(QStringLiteral("CODIGO")).SetValue(codigo.Value());
  q.Open();
  // The empty test comes first because the next one reads a field of the found row.
  if (q.IsEmpty()) recusa(QStringLiteral("Histórico Bancário Inexistente."));
  if (q.Fields(1).AsString() != (credito ? QStringLiteral("C") : QStringLiteral("D")))
    recusa(credito ? QStringLiteral("Histórico Bancário não é do tipo 'Crédito'.")
                   : QStringLiteral("Histórico Bancário não é do tipo 'Débito'."));
  escreve(q.Fields(0).Value());
}

// ---- Bank window ----

TF_Banco_Detalhe::TF_Banco_Detalhe(ui::TComponent* AOwner, TF_Banco* lista)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Banco_Detalhe")), Lista(lista) {
  SetCaption(QStringLiteral("Detalhes do Banco"));
  resize(820, 600);
  // The fields bind to the list's own data source, so what is typed here changes the list's
  // current row directly. The list must have built DS_Banco before it creates this window.
  db::TDataSource* ds = lista->DS_Banco;
  BarraBotoes({B_Novo, B_Grava, B_Sair});

  // Header.
  auto* cab = new ui::TPanel(this, QStringLiteral("Panel_Cabecalho"));
  cab->SetBounds(0, 44, 820, 56);
  Rotulo(cab, QStringLiteral("Banco"), 8, 4);
  DBEdit_Codigo = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEdit_Codigo"), ds, QStringLiteral("CODIGO_BANCO"), 8, 20, 60);
  // Leaving the code field fetches the name and web page stored for that code.
  DBEdit_Codigo->OnExit = [this](ui::TObject* s) { DBEdit_CodigoExit(s); };
  Rotulo(cab, QStringLiteral("Nome"), 76, 4);
  DBEdit_Nome = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEdit_Nome"), ds, QStringLiteral("NOME"), 76, 20, 300);
  Rotulo(cab, QStringLiteral("Página Web"), 384, 4);
  DBEdit_HomePage = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEdit_HomePage"), ds, QStringLiteral("HOME_PAGE"), 384, 20, 260);
  DBCheckBox_Correspondente =
      new ui::TDBCheckBox(cab, QStringLiteral("DBCheckBox_Correspondente"), QStringLiteral("Banco Correspondente"));
  // The box maps to the column's 1 and 0. A new row gets 0 in TF_Banco::Q_BancoAfterInsert, so it
  // starts unticked, not undefined.
  DBCheckBox_Correspondente->ValueChecked = QStringLiteral("1");
  DBCheckBox_Correspondente->ValueUnchecked = QStringLiteral("0");
  DBCheckBox_Correspondente->SetDataSource(ds);
  DBCheckBox_Correspondente->SetDataField(QStringLiteral("BANCO_CORRESPONDENTE"));
  DBCheckBox_Correspondente->SetBounds(652, 22, 160, 20);
  FirstTabField = DBEdit_Codigo;

  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetBounds(0, 104, 820, 490);
  TS_Pagamento = new ui::TTabSheet(PageControl1, QStringLiteral("TS_Pagamento"), QStringLiteral("Pagamento Eletrônico"));
  TS_Cheque = new ui::TTabSheet(PageControl1, QStringLiteral("TS_Cheque"), QStringLiteral("Cheque"));
  TS_TipoCodBar = new ui::TTabSheet(PageControl1, QStringLiteral("TS_TipoCodBar"), QStringLiteral("Tipos de Códigos de Barra"));
  TS_Extrato = new ui::TTabSheet(PageControl1, QStringLiteral("TS_Extrato"), QStringLiteral("Extrato Bancário"));
  TS_Produto = new ui::TTabSheet(PageControl1, QStringLiteral("TS_Produto"), QStringLiteral("Produtos Financeiros"));

  // "Pagamento Eletrônico".
  {
    QWidget* t = TS_Pagamento;
    Rotulo(t, QStringLiteral("Gera Remessa"), 8, 8);
    DBEdit_Remessa = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_Remessa"), ds, QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO"), 8, 24, 500);
    DBEdit_Remessa->SetCharCase(ui::ecLowerCase);
    Rotulo(t, QStringLiteral("Processa Retorno"), 8, 54);
    DBEdit_Retorno = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_Retorno"), ds, QStringLiteral("RETORNO_PAGAMENTO_ELETRONICO"), 8, 70, 500);
    DBEdit_Retorno->SetCharCase(ui::ecLowerCase);
    Rotulo(t, QStringLiteral("Leiaute"), 8, 100);
    DBComboBox_Leiaute = Campo<ui::TDBComboBox>(t, QStringLiteral("DBComboBox_Leiaute"), ds, QStringLiteral("LEIAUTE_PAGFOR"), 8, 116, 120);
    // A drop-down list accepts no free text, so the column can receive from here only one of the
    // listed layouts. "CNAB 240" must stay among them, since it is the default a new bank is
    // given.
    DBComboBox_Leiaute->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
    DBComboBox_Leiaute->SetItems({QStringLiteral("CNAB 240"), QStringLiteral("CNAB 320"), QStringLiteral("CNAB 400"),
                                  QStringLiteral("CNAB 500"), QStringLiteral("CNAB 600")});
    Rotulo(t, QStringLiteral("Codigo ISPB"), 136, 100);
    DBEdit_ISPB = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_ISPB"), ds, QStringLiteral("CODIGO_ISPB"), 136, 116, 100);
    // The length limit works with DBEdit_ISPBKeyPress, which lets only digits through as they are
    // typed.
    DBEdit_ISPB->SetMaxLength(8);
    DBEdit_ISPB->OnKeyPress = [this](ui::TObject* s, QChar& k) { DBEdit_ISPBKeyPress(s, k); };
    Rotulo(t, QStringLiteral("Versão Layout Arquivo"), 8, 146);
    DBEdit_Versao = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_Versao"), ds, QStringLiteral("VERSAO_LEIAUTE_ARQUIVO_PAGFOR"), 8, 162, 60);
    DBEdit_Versao->SetMaxLength(3);
    Rotulo(t, QStringLiteral("Densidade Gravação Remessa"), 190, 146);
    DBEdit_Densidade = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_Densidade"), ds, QStringLiteral("DENSIDADE_GRAVACAO_PAGFOR"), 190, 162, 80);
    DBEdit_Densidade->SetMaxLength(5);
    Rotulo(t, QStringLiteral("Número Inícial Remessa"), 390, 146);
    DBEdit_NumeroInicial = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_NumeroInicial"), ds, QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"), 390, 162, 80);
    DBEdit_NumeroInicial->SetMaxLength(5);
    DBEdit_NumeroInicial->SetCharCase(ui::ecUpperCase);
  }

  // "Cheque": the picture of a cheque with a button where each printed item stands.
  {
    QWidget* t = TS_Cheque;
    Panel_Cheque = new ui::TPanel(t, QStringLiteral("Panel_Cheque"));
    Panel_Cheque->SetBounds(8, 8, 780, 300);
    Panel_Cheque->SetColor(ui::clWhite);
    QWidget* c = Panel_Cheque;
    // The captions form one sample cheque, with 1.234,78 written out in words over the two lines
    // below. The ampersand in a caption marks its access key and is not printed.
    b_valor = Botao(c, QStringLiteral("b_valor"), QStringLiteral("&R$ 1.234,78"), 600, 16, 150);
    Rotulo(c, QStringLiteral("Pague por este cheque"), 16, 60);
    b_extenso1 = Botao(c, QStringLiteral("b_extenso1"), QStringLiteral("(&Hum mil, Duzentos e trinta e quatro reais e Setenta e "), 170, 56, 580);
    // The sample amount breaks off here and goes on in b_extenso2, showing that the words occupy
    // two lines with separate position settings.
    b_extenso2 = Botao(c, QStringLiteral("b_extenso2"), QStringLiteral("&Oito Centavos)") + QString(60, QLatin1Char('*')), 16, 90, 734);
    Rotulo(c, QStringLiteral("Nominal a"), 16, 130);
    b_nominal = Botao(c, QStringLiteral("b_nominal"), QStringLiteral("No&me da Empresa"), 100, 126, 650);
    b_data = Botao(c, QStringLiteral("b_data"), QStringLiteral("C&idade, Dia de Mês "), 380, 170, 250);
    b_ano = Botao(c, QStringLiteral("b_ano"), QStringLiteral("&Ano"), 640, 170, 110);
    b_vencimento = Botao(c, QStringLiteral("b_vencimento"), QStringLiteral("&Vencimento"), 16, 170, 200);
    auto* linha = new ui::TBevel(c, QStringLiteral("Bevel_Assinatura"));
    linha->SetBounds(420, 250, 330, 2);
    Rotulo(c, QStringLiteral("Assinatura"), 550, 256);
    b_valor->OnClick = [this](ui::TObject* s) { b_valorClick(s); };
    b_extenso1->OnClick = [this](ui::TObject* s) { b_extenso1Click(s); };
    b_extenso2->OnClick = [this](ui::TObject* s) { b_extenso2Click(s); };
    b_nominal->OnClick = [this](ui::TObject* s) { b_nominalClick(s); };
    b_data->OnClick = [this](ui::TObject* s) { b_dataClick(s); };
    b_ano->OnClick = [this](ui::TObject* s) { b_anoClick(s); };
    b_vencimento->OnClick = [this](ui::TObject* s) { b_vencimentoClick(s); };
    Rotulo(t, QStringLiteral("Quantidade Linhas"), 8, 316, 120);
    DBEdit_QtdLinhas = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_QtdLinhas"), ds, QStringLiteral("QUANTIDADE_LINHAS"), 8, 332, 80);
    Rotulo(t, QStringLiteral("Largura"), 140, 316, 120);
    DBEdit_Largura = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_Largura"), ds, QStringLiteral("LARGURA"), 140, 332, 80);
    Rotulo(t, QStringLiteral("Digito Impressora"), 272, 316, 120);
    DBEdit_DigitoImpressora = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_DigitoImpressora"), ds, QStringLiteral("DIGITO_IMPRESSORA_CHEQUE"), 272, 332, 80);
    Rotulo(t, QStringLiteral("Quantidade Cheques"), 404, 316, 120);
    DBEdit_QtdCheques = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit_QtdCheques"), ds, QStringLiteral("QUANTIDADE_CHEQUES"), 404, 332, 80);
  }

  // "Tipos de Códigos de Barra".
  Q_TipoCodBar = Make<db::TQuery>();
  Q_TipoCodBar->Name = QStringLiteral("Q_TipoCodBar");
  // The program mark is a line comment, so the line break after it is essential: without it the
  // column list would become part of the comment. The outer SELECT lets clauses at the markers use
  // plain column names.
  Q_TipoCodBar->SQL.SetText(QStringLiteral(
      "SELECT * FROM (\n"
      "SELECT --PRG# 3467\n"
      "       T.ID_TIPO_CODBAR, T.CODIGO_BANCO, T.DESCRICAO, T.CODIGO_BARRA_PADRAO\n"
      "  FROM KOLVA_FIN.TIPO_CODBAR T\n"
      " WHERE T.CODIGO_BANCO = :CODIGO_BANCO\n"
      ")\n"
      "/* Clausula WHERE */\n"
      "/* Clausula ORDER BY */\n"
      "ORDER BY ID_TIPO_CODBAR"));
  // Changes stay in memory until they are applied, and then go through the statements of
  // Upd_TipoCodBar.
  Q_TipoCodBar->CachedUpdates = true;
  Upd_TipoCodBar = Make<db::TUpdateSQL>();
  Upd_TipoCodBar->Name = QStringLiteral("Upd_TipoCodBar");
  Upd_TipoCodBar->InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)\n"
      "VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO)"));
  // The row is found by the key as it was read, and the key itself is not among the columns
  // updated.
  Upd_TipoCodBar->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_FIN.TIPO_CODBAR SET CODIGO_BANCO = :CODIGO_BANCO, DESCRICAO = :DESCRICAO, "
      "CODIGO_BARRA_PADRAO = :CODIGO_BARRA_PADRAO\nWHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
  Upd_TipoCodBar->DeleteSQL.SetText(QStringLiteral("DELETE FROM KOLVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
  Upd_TipoCodBar->DataSet = Q_TipoCodBar;
  Q_TipoCodBar->UpdateObject = Upd_TipoCodBar;
  // The two handlers complete a row at both ends: the first gives it key, bank and default flag on
  // insert, the second refuses a second default type before the row is posted.
  Q_TipoCodBar->AfterInsert = [this](db::TDataSet& d) { Q_TipoCodBarAfterInsert(d); };
  Q_TipoCodBar->BeforePost = [this](db::TDataSet& d) { Q_TipoCodBarBeforePost(d); };
  DS_TipoCodBar = Make<db::TDataSource>(Q_TipoCodBar);
  {
    QWidget* t = TS_TipoCodBar;
    Grid_TipoCodBar = new ui::TDBGrid(t, QStringLiteral("Grid_TipoCodBar"));
    Grid_TipoCodBar->SetBounds(8, 8, 640, 400);
    Grid_TipoCodBar->SetDataSource(DS_TipoCodBar);
    Grid_TipoCodBar->SetReadOnly(true);
    Grid_TipoCodBar->Options.dgRowSelect = true;   // the current row highlighted whole, its white text readable
    Grid_TipoCodBar->Columns().Add(QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("Código"), 70);
    Grid_TipoCodBar->Columns().Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 520);
    // The bank's default type in blue (white on the selected row).
    Grid_TipoCodBar->OnGetRowColor = [](const ui::TGridRow& r, ui::TColor&, ui::TColor& fonte) {
      // The value is compared as text, so 1 marks the default type, while 0 and null leave the
      // colour as it was.
      if (r.Value(QStringLiteral("CODIGO_BARRA_PADRAO")).toString() == QLatin1String("1"))
        fonte = r.Current() ? ui::clWhite : ui::clBlue;
    };
    Grid_TipoCodBar->OnTitleClick = [](ui::TColumn* c) { CliqueTituloOrdena(c); };
    // The button is created further down. The lambda captures the window and reads the member when
    // the grid is clicked, so this order does no harm; capturing the button pointer by value here
    // would not work.
    Grid_TipoCodBar->OnDblClick = [this](ui::TObject*) { Pressiona(b_modifica_tipo); };
    auto* quadro = new ui::TPanel(t, QStringLiteral("Shape_Padrao"));
    quadro->SetBounds(8, 416, 14, 14);
    quadro->SetColor(ui::clNavy);
    quadro->setAutoFillBackground(true);   // a filled square: left empty it reads as an unticked box
    Rotulo(t, QStringLiteral("Código de Barra Padrão"), 28, 415);
    b_adiciona_tipo = Botao(t, QStringLiteral("b_adiciona_tipo"), QStringLiteral("Adiciona"), 656, 8);
    b_modifica_tipo = Botao(t, QStringLiteral("b_modifica_tipo"), QStringLiteral("Modifica"), 656, 38);
    b_exclui_tipo = Botao(t, QStringLiteral("b_exclui_tipo"), QStringLiteral("Exclui"), 656, 68);
    b_copia_tipo = Botao(t, QStringLiteral("b_copia_tipo"), QStringLiteral("&Copia"), 656, 98);
    b_adiciona_tipo->OnClick = [this](ui::TObject* s) { b_adiciona_tipoClick(s); };
    b_modifica_tipo->OnClick = [this](ui::TObject* s) { b_modifica_tipoClick(s); };
    b_exclui_tipo->OnClick = [this](ui::TObject* s) { b_exclui_tipoClick(s); };
    b_copia_tipo->OnClick = [this](ui::TObject* s) { b_copia_tipoClick(s); };
    PopupMenu_Tipo = new ui::TPopupMenu(this, QStringLiteral("PopupMenu_Tipo"));
    // Menu entries press the matching button through Pressiona, so the action and its conditions
    // live in one place. The copy entry passes 0, which gives it no shortcut.
    PopupMenu_Tipo->Add(QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"), ui::TextToShortCut(QStringLiteral("Ins")),
                        [this](ui::TObject*) { Pressiona(b_adiciona_tipo); });
    PopupMenu_Tipo->Add(QStringLiteral("Modifica2"), QStringLiteral("Modifica"), ui::TextToShortCut(QStringLiteral("Alt+Enter")),
                        [this](ui::TObject*) { Pressiona(b_modifica_tipo); });
    PopupMenu_Tipo->Add(QStringLiteral("Exclui2"), QStringLiteral("Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
                        [this](ui::TObject*) { Pressiona(b_exclui_tipo); });
    PopupMenu_Tipo->Add(QStringLiteral("Copia2"), QStringLiteral("Cópia"), 0, [this](ui::TObject*) { Pressiona(b_copia_tipo); });
    Grid_TipoCodBar->SetPopupMenu(PopupMenu_Tipo);
  }

  // "Extrato Bancário".
  Q_HistConcBanco = Make<db::TQuery>();
  Q_HistConcBanco->Name = QStringLiteral("Q_HistConcBanco");
  // The history table is joined twice, once for the credit code and once for the debit code. Outer
  // joins keep a mapping that has only one of the two, or neither.
  Q_HistConcBanco->SQL.SetText(QStringLiteral(
      "SELECT * FROM (\n"
      "SELECT H.ID_HISTOR_CONCILIACAO_EXTRATO, H.CODIGO_HISTORICO_BANCARIO, H.CODIGO_BANCO, H.HISTORICO_CORRESPONDENTE,\n"
      "       H.CODIGO_HISTORICO_BANCARIO_DEB, H.ATUALIZA_EXTRATO, H.FORMA_BUSCA_HIST_BANCARIO,\n"
      "       HC.DESCRICAO DESC_HIST_CRE, HD.DESCRICAO DESC_HIST_DEB,\n"
      "       DECODE(H.FORMA_BUSCA_HIST_BANCARIO, 0, 'Texto Exato', 1, 'Texto Iniciado Por', NULL) DESC_FORMA_BUSCA\n"
      "  FROM KOLVA_FIN.HISTORICO_CONCILIACAO_EXTRATO H\n"
      "  LEFT OUTER JOIN KOLVA_FIN.HISTORICO_BANCARIO HC ON HC.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO\n"
      "  LEFT OUTER JOIN KOLVA_FIN.HISTORICO_BANCARIO HD ON HD.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO_DEB\n"
      " WHERE H.CODIGO_BANCO = :CODIGO_BANCO\n"
      ")\n"
      "/* Clausula WHERE */\n"
      "/* Clausula ORDER BY */\n"
      "ORDER BY HISTORICO_CORRESPONDENTE"));
  Q_HistConcBanco->CachedUpdates = true;
  Upd_HistConcBanco = Make<db::TUpdateSQL>();
  Upd_HistConcBanco->Name = QStringLiteral("Upd_HistConcBanco");
  // Only columns of the mapping table are written. DESC_HIST_CRE, DESC_HIST_DEB and
  // DESC_FORMA_BUSCA belong to the select alone, so changing them in the row shows in the grid but
  // stores nothing.
  Upd_HistConcBanco->InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.HISTORICO_CONCILIACAO_EXTRATO (ID_HISTOR_CONCILIACAO_EXTRATO, CODIGO_HISTORICO_BANCARIO, "
      "CODIGO_BANCO, HISTORICO_CORRESPONDENTE, CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO, FORMA_BUSCA_HIST_BANCARIO)\n"
      "VALUES (:ID_HISTOR_CONCILIACAO_EXTRATO, :CODIGO_HISTORICO_BANCARIO, :CODIGO_BANCO, :HISTORICO_CORRESPONDENTE, "
      ":CODIGO_HISTORICO_BANCARIO_DEB, :ATUALIZA_EXTRATO, :FORMA_BUSCA_HIST_BANCARIO)"));
  Upd_HistConcBanco->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_FIN.HISTORICO_CONCILIACAO_EXTRATO SET CODIGO_HISTORICO_BANCARIO = :CODIGO_HISTORICO_BANCARIO, "
      "CODIGO_BANCO = :CODIGO_BANCO, HISTORICO_CORRESPONDENTE = :HISTORICO_CORRESPONDENTE, "
      "CODIGO_HISTORICO_BANCARIO_DEB = :CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO = :ATUALIZA_EXTRATO, "
      "FORMA_BUSCA_HIST_BANCARIO = :FORMA_BUSCA_HIST_BANCARIO\n"
      "WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
  Upd_HistConcBanco->DeleteSQL.SetText(QStringLiteral(
      "DELETE FROM KOLVA_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
  Upd_HistConcBanco->DataSet = Q_HistConcBanco;
  Q_HistConcBanco->UpdateObject = Upd_HistConcBanco;
  Q_HistConcBanco->AfterInsert = [this](db::TDataSet& d) { Q_HistConcBancoAfterInsert(d); };
  Q_HistConcBanco->BeforePost = [this](db::TDataSet& d) { Q_HistConcBancoBeforePost(d); };
  DS_HistConcBanco = Make<db::TDataSource>(Q_HistConcBanco);
  {
    QWidget* t = TS_Extrato;
    Grid_Extrato = new ui::TDBGrid(t, QStringLiteral("Grid_Extrato"));
    Grid_Extrato->SetBounds(8, 8, 680, 420);
    Grid_Extrato->SetDataSource(DS_HistConcBanco);
    Grid_Extrato->SetReadOnly(true);
    auto& cols = Grid_Extrato->Columns();
    cols.Add(QStringLiteral("HISTORICO_CORRESPONDENTE"), QStringLiteral("Descrição Extrato"), 180);
    cols.Add(QStringLiteral("CODIGO_HISTORICO_BANCARIO"), QStringLiteral("Histórico Crédito"), 70);
    cols.Add(QStringLiteral("DESC_HIST_CRE"), QStringLiteral("Descrição"), 120);
    cols.Add(QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), QStringLiteral("Histórico Débito"), 70);
    cols.Add(QStringLiteral("DESC_HIST_DEB"), QStringLiteral("Descrição"), 120);
    cols.Add(QStringLiteral("DESC_FORMA_BUSCA"), QStringLiteral("Forma Busca"), 100);
    auto* atualiza = cols.Add(QStringLiteral("ATUALIZA_EXTRATO"), QStringLiteral("Atualiza Extrato"), 60);
    // Shows the 1 or 0 of the column as a check box in place of the number.
    atualiza->CheckBox = true;
    Grid_Extrato->OnTitleClick = [](ui::TColumn* c) { CliqueTituloOrdena(c); };
    Grid_Extrato->OnDblClick = [this](ui::TObject*) { Pressiona(b_modifica_extrato); };
    b_adiciona_extrato = Botao(t, QStringLiteral("b_adiciona_extrato"), QStringLiteral("&Adiciona"), 696, 8);
    b_modifica_extrato = Botao(t, QStringLiteral("b_modifica_extrato"), QStringLiteral("&Modifica"), 696, 38);
    b_exclui_extrato = Botao(t, QStringLiteral("b_exclui_extrato"), QStringLiteral("&Exclui"), 696, 68);
    b_adiciona_extrato->OnClick = [this](ui::TObject* s) { b_adiciona_extratoClick(s); };
    b_modifica_extrato->OnClick = [this](ui::TObject* s) { b_modifica_extratoClick(s); };
    b_exclui_extrato->OnClick = [this](ui::TObject* s) { b_exclui_extratoClick(s); };
    PopupMenu_Extrato = new ui::TPopupMenu(this, QStringLiteral("PopupMenu_Extrato"));
    PopupMenu_Extrato->Add(QStringLiteral("Adiciona3"), QStringLiteral("&Adiciona"), ui::TextToShortCut(QStringLiteral("Ins")),
                           [this](ui::TObject*) { Pressiona(b_adiciona_extrato); });
    PopupMenu_Extrato->Add(QStringLiteral("Modifica3"), QStringLiteral("&Modifica"), ui::TextToShortCut(QStringLiteral("Alt+Enter")),
                           [this](ui::TObject*) { Pressiona(b_modifica_extrato); });
    PopupMenu_Extrato->Add(QStringLiteral("Exclui3"), QStringLiteral("&Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
                           [this](ui::TObject*) { Pressiona(b_exclui_extrato); });
    Grid_Extrato->SetPopupMenu(PopupMenu_Extrato);
  }

  // "Produtos Financeiros".
  Q_ProdutoFinanceiro = Make<db::TQuery>();
  Q_ProdutoFinanceiro->Name = QStringLiteral("Q_ProdutoFinanceiro");
  // The description comes from the product table by an outer join; the link row itself stores only
  // the product and the bank. Unlike the two queries above it has no clause markers, and its grid
  // has no title-click sorting.
  Q_ProdutoFinanceiro->SQL.SetText(QStringLiteral(
      "SELECT BP.ID_BANCO_PRODUTO_FINANCEIRO, BP.ID_PRODUTO_FINANCEIRO, BP.CODIGO_BANCO, P.DESCRICAO\n"
      "  FROM KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO BP\n"
      "  LEFT OUTER JOIN KOLVA_FIN.PRODUTO_FINANCEIRO P ON P.ID_PRODUTO_FINANCEIRO = BP.ID_PRODUTO_FINANCEIRO\n"
      " WHERE BP.CODIGO_BANCO = :CODIGO_BANCO\n"
      " ORDER BY BP.ID_PRODUTO_FINANCEIRO"));
  Q_ProdutoFinanceiro->CachedUpdates = true;
  Upd_BancoProdutoFinanceiro = Make<db::TUpdateSQL>();
  Upd_BancoProdutoFinanceiro->Name = QStringLiteral("Upd_BancoProdutoFinanceiro");
  Upd_BancoProdutoFinanceiro->InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)\n"
      "VALUES (:ID_BANCO_PRODUTO_FINANCEIRO, :ID_PRODUTO_FINANCEIRO, :CODIGO_BANCO)"));
  Upd_BancoProdutoFinanceiro->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO SET ID_PRODUTO_FINANCEIRO = :ID_PRODUTO_FINANCEIRO, CODIGO_BANCO = :CODIGO_BANCO\n"
      "WHERE ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO"));
  Upd_BancoProdutoFinanceiro->DeleteSQL.SetText(QStringLiteral(
      "DELETE FROM KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE ID_BANCO_PRODUTO_FINANCEIRO = :OLD_ID_BANCO_PRODUTO_FINANCEIRO"));
  Upd_BancoProdutoFinanceiro->DataSet = Q_ProdutoFinanceiro;
  Q_ProdutoFinanceiro->UpdateObject = Upd_BancoProdutoFinanceiro;
  DS_ProdutoFinanceiro = Make<db::TDataSource>(Q_ProdutoFinanceiro);
  {
    QWidget* t = TS_Produto;
    Grid_Produto = new ui::TDBGrid(t, QStringLiteral("Grid_Produto"));
    Grid_Produto->SetBounds(8, 8, 680, 420);
    Grid_Produto->SetDataSource(DS_ProdutoFinanceiro);
    Grid_Produto->SetReadOnly(true);
    Grid_Produto->Columns().Add(QStringLiteral("ID_PRODUTO_FINANCEIRO"), QStringLiteral("Código"), 80);
    Grid_Produto->Columns().Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 500);
    // A link has nothing to edit beyond which product it names, so there are buttons to add and to
    // remove but none to modify.
    b_adiciona_produto = Botao(t, QStringLiteral("b_adiciona_produto"), QStringLiteral("Adiciona"), 696, 8);
    b_exclui_produto = Botao(t, QStringLiteral("b_exclui_produto"), QStringLiteral("Exclui"), 696, 38);
    b_adiciona_produto->OnClick = [this](ui::TObject* s) { b_adiciona_produtoClick(s); };
    b_exclui_produto->OnClick = [this](ui::TObject* s) { b_exclui_produtoClick(s); };
  }

  // Both child windows receive a data source in their constructor, so they are created after the
  // queries and sources above. They are kept for the life of this window and reused for each row.
  F_TipoCodBar = ui::Create<TF_TipoCodBar>(this, DS_TipoCodBar);
  F_Banco_Detalhe_Extrato_Bancario = ui::Create<TF_Banco_Detalhe_Extrato_Bancario>(this, DS_HistConcBanco);
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(PageControl1);
}

// As in the list, BeforeDestruction runs while this class's overrides are still reachable. The
// global is cleared only if it names this window, since another list's window may be the current
// one.
TF_Banco_Detalhe::~TF_Banco_Detalhe() {
  BeforeDestruction();
  if (F_Banco_Detalhe == this) F_Banco_Detalhe = nullptr;
}

// Frees the two child windows. Each pointer is emptied first, so code that runs during the
// destruction finds null and not a half-destroyed window. The null tests also make a second call
// harmless.
void TF_Banco_Detalhe::FormDestroy(ui::TObject* Sender) {
  TF_DetailGrid2::FormDestroy(Sender);
  if (F_TipoCodBar) {
    TF_TipoCodBar* f = F_TipoCodBar;
    F_TipoCodBar = nullptr;
    ui::FreeAndNil(f);
  }
  if (F_Banco_Detalhe_Extrato_Bancario) {
    TF_Banco_Detalhe_Extrato_Bancario* f = F_Banco_Detalhe_Extrato_Bancario;
    F_Banco_Detalhe_Extrato_Bancario = nullptr;
    ui::FreeAndNil(f);
  }
}

// Returns the list's live dataset, not a copy: state changes and field writes through this
// reference act on the row shown in the list. It needs Lista and its query to be alive.
db::TDataSet& TF_Banco_Detalhe::Banco() const { return *Lista->Q_Banco; }

// The window is reused for one bank after another, so each showing goes back to the first page,
// reloads the details and works out the lock again for the bank now current.
void TF_Banco_Detalhe::FormShow(ui::TObject* Sender) {
  TF_DetailGrid2::FormShow(Sender);
  PageControl1->SetActivePageIndex(0);
  AbreDetalhes();
  TravaHomologacao();
}

// Reloads the three detail queries for the current bank. Each is closed before its parameter
// changes, because an open query would go on showing the rows of the previous bank. A new bank
// whose code is still null gets empty lists, as a comparison with null matches no row.
void TF_Banco_Detalhe::AbreDetalhes() {
  const rtl::Variant codigo = Banco().FieldValue(QStringLiteral("CODIGO_BANCO"));
  for (db::TQuery* q : {Q_TipoCodBar, Q_HistConcBanco, Q_ProdutoFinanceiro}) {
    q->Close();
    q->ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(codigo);
    q->Open();
  }
}

// Makes code, name and the corresponding-bank box unchangeable once a homologation record exists
// for the bank. A row being inserted is free without asking the database, because the test for
// novo comes first. Fields are also set back to free, since the previous bank shown may have been
// locked.
void TF_Banco_Detalhe::TravaHomologacao() {
  const bool novo = Banco().State() == db::TDataSetState::dsInsert;
  const bool livre = novo || !banco::TemHomologacao(Banco().FieldValue(QStringLiteral("CODIGO_BANCO")));
  for (ui::TDBEdit* e : {DBEdit_Codigo, DBEdit_Nome}) {
    e->SetReadOnly(!livre);
    e->SetColor(livre ? ui::clWindow : ui::clMenu);
  }
  DBCheckBox_Correspondente->SetEnabled(livre);
}

void TF_Banco_Detalhe::DBEdit_CodigoExit(ui::TObject*) {
  db::TDataSet& b = Banco();
  // Leaving the field while the row is only being browsed must change nothing, and the writes
  // below need insert or edit state.
  if (!Editando(b)) return;
  const rtl::Variant codigo = b.FieldValue(QStringLiteral("CODIGO_BANCO"));
  const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"),
                                       QStringLiteral("CODIGO_BANCO"), QString(), codigo);
  const rtl::Variant pagina = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("HOME_PAGE"),
                                         QStringLiteral("CODIGO_BANCO"), QString(), codigo);
  b.FieldByName(QStringLiteral("NOME")).SetValue(nome);
  b.FieldByName(QStringLiteral("HOME_PAGE")).SetValue(pagina);
}

// Filters each typed key: digits and backspace (character 8) pass, and anything else is replaced
// by the null character, which discards it. So 7 is kept and A is dropped.
void TF_Banco_Detalhe::DBEdit_ISPBKeyPress(ui::TObject*, QChar& Key) {
  if ((Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QChar(8)) return;
  Key = QChar(0);
}

// Saves pending changes of the bank row and then opens it for editing again, so a detail is
// started against a saved bank while the clerk can go on editing. If Grava leaves by exception,
// the caller's next steps do not run. Edit is called only from the browse state, so a row still in
// insert or edit is left as it is.
void TF_Banco_Detalhe::GravaEEdita() {
  db::TDataSet& b = Banco();
  if (Editando(b)) Grava();
  if (b.State() == db::TDataSetState::dsBrowse) b.Edit();
}

// ---- Bar-code types ----

void TF_Banco_Detalhe::AbreTipo(bool novo) {
  // The bank is saved before the button is tested, so the test sees the button as the save left
  // it.
  GravaEEdita();
  ui::TSpeedButton* b = novo ? b_adiciona_tipo : b_modifica_tipo;
  if (!b->Enabled() || !b->Visible()) return;
  // Adding works on an empty list, but editing needs a current row; with none, the call ends after
  // saving the bank.
  if (novo) F_TipoCodBar->NovoRegistro(Q_TipoCodBar);
  else if (!Q_TipoCodBar->IsEmpty()) F_TipoCodBar->AlteraRegistro(Q_TipoCodBar);
}

void TF_Banco_Detalhe::b_adiciona_tipoClick(ui::TObject*) { AbreTipo(true); }
void TF_Banco_Detalhe::b_modifica_tipoClick(ui::TObject*) { AbreTipo(false); }

// Deletion is left to the type window, without saving the bank first as AbreTipo does. If the bank
// row is in browse state afterwards, it is opened for editing again so the clerk can continue.
void TF_Banco_Detalhe::b_exclui_tipoClick(ui::TObject*) {
  if (!b_exclui_tipo->Enabled() || !b_exclui_tipo->Visible()) return;
  F_TipoCodBar->ExcluiTipo(Q_TipoCodBar);
  if (Banco().State() == db::TDataSetState::dsBrowse) Banco().Edit();
}

// Opens the copy dialog for the current bar-code type, with bank and type as its source, and
// reloads the list afterwards to show what the dialog may have added. Without a current type there
// is nothing to copy, so it warns and stops.
void TF_Banco_Detalhe::b_copia_tipoClick(ui::TObject*) {
  if (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()) {
    ui::MessageDlgCaption(ui::kCaptionAdvertencia,
                          QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"), ui::mtWarning,
                          ui::mbOK);
    return;
  }
  // The key is kept as a value because the query is closed and reopened below. It serves to fill
  // the dialog and later to find the same row again.
  const rtl::Variant atual = Q_TipoCodBar->FieldValue(QStringLiteral("ID_TIPO_CODBAR"));
  TF_Copia_Config_Boleto* f = ui::Create<TF_Copia_Config_Boleto>(this);
  try {
    const db::TDataSet& b = Banco();
    // The source keys must be set before ShowModal, which returns only when the dialog is closed.
    f->codigoBancoOrigem = b.FieldByName(QStringLiteral("CODIGO_BANCO")).AsFloat();
    f->idTipoCodBarOrigem = atual.toFloat();
    f->lblBancoOrigem->SetCaption(b.FieldByName(QStringLiteral("CODIGO_BANCO")).AsString() + QStringLiteral(" - ") +
                                  b.FieldByName(QStringLiteral("NOME")).AsString());
    f->lblTipoCodBar->SetCaption(atual.toString() + QStringLiteral(" - ") +
                                 Q_TipoCodBar->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    f->ShowModal();
  } catch (...) {
    // The dialog is freed on this path too, and the exception goes on to the caller. The reload
    // below is then skipped.
    ui::FreeAndNil(f);
    throw;
  }
  ui::FreeAndNil(f);
  // The bank parameter keeps its value between Close and Open, so the same bank is read again.
  // Reopening loses the position, and Locate returns to the type that was current.
  Q_TipoCodBar->Close();
  Q_TipoCodBar->Open();
  Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), {atual});
}

// Gives a new type its key from the sequence, links it to the current bank and marks it as not
// default. The bank code is read from the bank row at this moment, which is why AbreTipo saves the
// bank before it inserts.
void TF_Banco_Detalhe::Q_TipoCodBarAfterInsert(db::TDataSet& d) {
  d.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_TIPO_CODBAR")));
  d.FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(Banco().FieldValue(QStringLiteral("CODIGO_BANCO")));
  d.FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).SetAsInteger(0);
}

// Keeps at most one default type per bank by refusing a second one. Rows whose flag is null or not
// 1 pass without a query. The row's own key is excluded, so saving the existing default again is
// allowed. For example, if type 5 is the default, posting type 7 with flag 1 counts one row and
// aborts.
void TF_Banco_Detalhe::Q_TipoCodBarBeforePost(db::TDataSet& d) {
  db::TField& padrao = d.FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"));
  if (padrao.IsNull() || padrao.AsInteger() != 1) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT COUNT(*) FROM KOLVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = :CODIGO_BANCO AND ID_TIPO_CODBAR <> :ID_TIPO_CODBAR "
      "AND CODIGO_BARRA_PADRAO = 1"));
  q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(d.FieldValue(QStringLiteral("CODIGO_BANCO")));
  q.ParamByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(d.FieldValue(QStringLiteral("ID_TIPO_CODBAR")));
  q.Open();
  if (q.Fields(0).AsInteger() > 0) {
    ui::MessageDlgCaption(ui::kCaptionInformacao,
                          QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."),
                          ui::mtInformation, ui::mbOK);
    rtl::Abort();
  }
  padrao.SetAsInteger(1);
}

// ---- Statement mapping ----

void TF_Banco_Detalhe::b_adiciona_extratoClick(ui::TObject*) {
  GravaEEdita();
  F_Banco_Detalhe_Extrato_Bancario->NovoRegistro(Q_HistConcBanco);
}

void TF_Banco_Detalhe::b_modifica_extratoClick(ui::TObject*) {
  GravaEEdita();
  // The emptiness test stands after GravaEEdita, so the bank is saved and put back in edit even
  // when there is no mapping to change.
  if (Q_HistConcBanco->IsEmpty()) return;
  F_Banco_Detalhe_Extrato_Bancario->AlteraRegistro(Q_HistConcBanco);
}

void TF_Banco_Detalhe::b_exclui_extratoClick(ui::TObject*) {
  // Removing a mapping saves the bank first, unlike removing a bar-code type or a product, which
  // leaves pending bank changes unsaved.
  GravaEEdita();
  if (Q_HistConcBanco->IsEmpty()) return;
  F_Banco_Detalhe_Extrato_Bancario->ExcluiRegistro(Q_HistConcBanco);
}

// Prepares a new mapping: key from the sequence, the current bank, statement update switched on
// and search form 0, which the radio group shows as "Texto Exato".
void TF_Banco_Detalhe::Q_HistConcBancoAfterInsert(db::TDataSet& d) {
  d.FieldByName(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"))
      .SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO")));
  d.FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(Banco().FieldValue(QStringLiteral("CODIGO_BANCO")));
  d.FieldByName(QStringLiteral("ATUALIZA_EXTRATO")).SetAsInteger(1);
  d.FieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).SetAsInteger(0);
}

// The description is the text the mapping is known by, so a row without it is refused. Abort stops
// the post and leaves the row open for the clerk to complete.
void TF_Banco_Detalhe::Q_HistConcBancoBeforePost(db::TDataSet& d) {
  if (Vazio(d.FieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE")))) {
    ui::MessageDlgCaption(ui::kCaptionInformacao, QStringLiteral("Campo descrição precisa ser preenchido."),
                          ui::mtInformation, ui::mbOK);
    rtl::Abort();
  }
}

// ---- Financial products ----

void TF_Banco_Detalhe::b_adiciona_produtoClick(ui::TObject*) {
  GravaEEdita();
  // Without the search window no product can be chosen. The bank has already been saved and put
  // back in edit by then.
  if (!F_PesquisaGlobal5) return;
  // The code is written into the query text as an integer. For bank 12 the condition ends in
  // BP.CODIGO_BANCO = 12; for a null code it becomes = NULL, which is never true, so no product is
  // left out of the list.
  const QString codigo = Banco().FieldByName(QStringLiteral("CODIGO_BANCO")).IsNull()
                             ? QStringLiteral("NULL")
                             : QString::number(Banco().FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger());
  rtl::Variant produto;
  // Offers only products not yet linked to this bank, which keeps the clerk from choosing the same
  // product twice.
  F_PesquisaGlobal5->Open(QStringLiteral("SELECT P.ID_PRODUTO_FINANCEIRO \"Código\", P.DESCRICAO \"Descrição\"\n"
                                         "  FROM KOLVA_FIN.PRODUTO_FINANCEIRO P\n"
                                         " WHERE NOT EXISTS (SELECT 1 FROM KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO BP\n"
                                         "                    WHERE BP.ID_PRODUTO_FINANCEIRO = P.ID_PRODUTO_FINANCEIRO\n"
                                         "                      AND BP.CODIGO_BANCO = %1)")
                              .arg(codigo),
                          1, produto, QStringLiteral("Código"));
  if (produto.isNull()) return;
  // Append stands outside the try block: if it fails, there is no new row for the handler to
  // cancel.
  Q_ProdutoFinanceiro->Append();
  try {
    Q_ProdutoFinanceiro->FieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"))
        .SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_BANCO_PRODUTO_FINANCEIRO")));
    Q_ProdutoFinanceiro->FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).SetValue(produto);
    Q_ProdutoFinanceiro->FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(Banco().FieldValue(QStringLiteral("CODIGO_BANCO")));
    // The description is not stored with the link. It is looked up and set so the grid shows the
    // new product's name without reopening the query.
    Q_ProdutoFinanceiro->FieldByName(QStringLiteral("DESCRICAO"))
        .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.PRODUTO_FINANCEIRO"), QStringLiteral("DESCRICAO"),
                             QStringLiteral("ID_PRODUTO_FINANCEIRO"), QString(), produto));
    Q_ProdutoFinanceiro->Post();
    // The insert is sent to the database at once, not kept for a later save of the window.
    // CommitUpdates, after the block, clears the cached change only when this has succeeded.
    Q_ProdutoFinanceiro->ApplyUpdates();
  } catch (...) {
    // Both calls are needed: Cancel drops a row not yet posted, and CancelUpdates drops one
    // already posted to the cache but refused by the database. The error is then passed on.
    Q_ProdutoFinanceiro->Cancel();
    Q_ProdutoFinanceiro->CancelUpdates();
    throw;
  }
  Q_ProdutoFinanceiro->CommitUpdates();
}

// Puts the bank back in edit if it was being browsed, then removes the current product link after
// confirmation. An empty list ends the call before the question is asked.
void TF_Banco_Detalhe::b_exclui_produtoClick(ui::TObject*) {
  db::TDataSet& b = Banco();
  if (b.State() == db::TDataSetState::dsBrowse) b.Edit();
  if (Q_ProdutoFinanceiro->IsEmpty()) return;
  if (ui::MessageDlg(QStringLiteral("Deseja excluir o registro ?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  try {
    Q_ProdutoFinanceiro->Delete();
    Q_ProdutoFinanceiro->ApplyUpdates();
  } catch (...) {
    // If the database refuses the deletion, dropping the cached change brings the row back into
    // the grid. Delete leaves no row in edit, so no Cancel is needed here as it is when adding.
    Q_ProdutoFinanceiro->CancelUpdates();
    throw;
  }
  Q_ProdutoFinanceiro->CommitUpdates();
}

// ---- Cheque positions ----

template <class T>
void TF_Banco_Detalhe::AbreDialogo() {
  // Creates a position dialog of type T owned by this window, shows it and frees it on both the
  // normal and the error path. T must be constructible with an owner alone. A new dialog is made
  // at each click, so nothing carries over from the last use.
  T* f = ui::Create<T>(this);
  try {
    f->ShowModal();
  } catch (...) {
    ui::FreeAndNil(f);
    throw;
  }
  ui::FreeAndNil(f);
}

// Each button of the cheque picture opens the dialog for its own printed item, and the template
// argument is the only difference between the seven handlers.
void TF_Banco_Detalhe::b_valorClick(ui::TObject*) { AbreDialogo<TF_Detalhe_Banco_Cheque_Valores>(); }
void TF_Banco_Detalhe::b_extenso1Click(ui::TObject*) { AbreDialogo<TF_Detalhe_Banco_Cheque_Extenso>(); }
void TF_Banco_Detalhe::b_extenso2Click(ui::TObject*) { AbreDialogo<TF_Detalhe_Banco_Cheque_Extenso2>(); }
void TF_Banco_Detalhe::b_nominalClick(ui::TObject*) { AbreDialogo<TF_Detalhe_Banco_Cheque_Nominal>(); }
void TF_Banco_Detalhe::b_dataClick(ui::TObject*) { AbreDialogo<TF_Detalhe_Banco_Cheque_Data>(); }
void TF_Banco_Detalhe::b_anoClick(ui::TObject*) { AbreDialogo<TF_Detalhe_Banco_Cheque_Ano>(); }
void TF_Banco_Detalhe::b_vencimentoClick(ui::TObject*) { AbreDialogo<TF_Detalhe_Banco_Cheque_Vencimento>(); }
