/*
 * Turns the title open in the detail window into a complementary or substitute title, and can undo
 * that or print the new title's slip. Showing the window copies the source title's data into the
 * fields and proposes a number. Leaving a field checks it and keeps the code, its description and
 * the hidden account key in step. Saving calls a stored procedure, and the conversion tables are
 * then read back to see whether a title came out of it. That query also feeds the detail view and
 * the printing, while the save button's caption holds the state: save before the conversion, undo
 * after it.
 */
#include "collection/u_titulo_receber_novo_detalhe_boleto_complementar.h"

#include <QGridLayout>
#include <algorithm>
#include <cmath>

#include "collection/boleto_web.h"
#include "collection/u_edoc_impressao_boleto.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

// Holds the one open instance; AbreJanelaBoletoComplementar sets it and clears it again when the
// window closes.
TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar* F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar = nullptr;

namespace {

// Takes any form as owner; the queries live with that form and are not deleted by the code here.
db::TQuery* Consulta(ui::TForm* dono, const QString& nome, const QString& sql) {
  auto* q = dono->Make<db::TQuery>();
  q->Name = nome;
  q->SQL.SetText(sql);
  return q;
}

// Control does not come back from here, because Abort throws. Callers rely on that and go on below
// as if the check had passed.
void Aviso(const QString& texto, ui::TControl* foco) {
  ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
  // Tested first because a field may be disabled, as the bank is after some collection types.
  if (foco && foco->CanFocus()) foco->SetFocus();
  rtl::Abort();
}

// Runs one PL/SQL block in a transaction and commits it, or rolls back and passes the same
// exception on. The parameters are filled before the transaction starts, so a failure while
// binding leaves none open.
void ExecutaBloco(const QString& sql, const std::function<void(db::TQuery&)>& parametros) {
  db::TQuery q;
  q.SQL.SetText(sql);
  parametros(q);
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  if (!base->InTransaction()) base->StartTransaction();
  try {
    q.ExecSQL();
    base->Commit();
  } catch (...) {
    // The transaction may already be over when the error arrives, so the rollback is tried only
    // while one is running.
    if (base->InTransaction()) base->Rollback();
    throw;
  }
}

// The global look-up window over sql; the value of column resultado of the chosen row, Null when
// nothing was chosen.
rtl::Variant Pesquisa(const QString& sql, int resultado, const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  rtl::Variant escolha;
  // Without the look-up window the result is Null, which callers treat just like a search the user
  // cancelled.
  if (!F_PesquisaGlobal) return escolha;
  // The query belongs to the shared look-up window, so its former result is closed before the
  // statement is replaced.
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(sql);
  // These are the fixed filters. The statements also contain :WORDSEARCH, which is not bound here
  // and is left to the look-up window's word search.
  for (const auto& [nome, valor] : params) F_PesquisaGlobal->Query.ParamByName(nome).SetValue(valor);
  // Counted from 1: the code stands in the second column of the simple searches, hence 2, and the
  // account key in the fourth, hence 4.
  F_PesquisaGlobal->ResultField = resultado;
  F_PesquisaGlobal->WordSearch = true;
  F_PesquisaGlobal->Open(escolha);
  return escolha;
}

// The number split at the company's instalment separator: the prefix, the instalment and, after a
// "/", the suffix.
struct TNumeroPartes {
  QString prefixo, sufixo;
  // Stays 0 when the number has no instalment, so that the next one counts as instalment 1.
  double parcela = 0;
};

}  // namespace

// Creates the window, shows it modally and frees it on both ways out. The origin code has to be
// set before ShowModal, since saving passes it to the stored procedure; "S" also changes the title
// bar to the substitute slip.
void AbreJanelaBoletoComplementar(ui::TComponent* owner, const QString& origem_processo) {
  // An instance left over from an earlier opening goes first, so the global does not lose track of
  // it.
  if (F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar) ui::FreeAndNil(F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar);
  F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar>(owner);
  F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar->v_origem_processo = origem_processo;
  if (origem_processo == QLatin1String("S"))
    F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar->SetCaption(QStringLiteral("Título a Receber Detalhe - Boleto Substituto"));
  try {
    F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar->ShowModal();
  } catch (...) {
    // Frees the window and clears the global before the exception travels on; otherwise the global
    // would still point at it.
    ui::FreeAndNil(F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar);
    throw;
  }
  ui::FreeAndNil(F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar);
}

// Lays out the fields in a grid, wires the handlers and prepares the queries. It does not touch
// the source title; that is read in FormShow.
TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar(ui::TComponent* AOwner)
    : TF_Consult_Form5(AOwner, QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar")) {
  SetCaption(QStringLiteral("Título a Receber Detalhe - Boleto Complementar"));
  B_Localiza->SetVisible(false);
  // The caption is more than a label: B_GravarClick compares it with "&Gravar" to choose between
  // saving and undoing. A change of the text has to be made in each place that sets or tests it.
  B_Gravar = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Gravar"), QStringLiteral("&Gravar"));
  B_Gravar->OnClick = [this](ui::TObject* s) { B_GravarClick(s); };
  b_detalhe->OnClick = [this](ui::TObject* s) { b_detalheClick(s); };
  b_imprime->OnClick = [this](ui::TObject* s) { b_imprimeClick(s); };

  // The base's chart button has no part in this window; its details button leaves Alt+D to "&Desfazer".
  b_grafico->SetVisible(false);
  b_detalhe->SetCaption(QStringLiteral("De&talhes"));

  // The choices, a row each: label, edit, look-up button, description.
  auto* dados = new ui::TPanel(this, QStringLiteral("pnlDados"));
  dados->setFrameShape(QFrame::NoFrame);
  dados->SetAlign(ui::alClient);
  auto* grade = new QGridLayout(dados);
  grade->setContentsMargins(10, 8, 10, 8);
  grade->setHorizontalSpacing(6);
  grade->setVerticalSpacing(4);
  // The helpers below capture this counter by reference and place their control in the row it
  // holds at the time of the call. It is moved on once a row is complete.
  int linha = 0;
  auto rotulo = [&](const char* nome, const char* texto) {
    auto* l = new ui::TLabel(dados, QString::fromLatin1(nome), QString::fromUtf8(texto));
    grade->addWidget(l, linha, 0);
    return l;
  };
  auto descricao = [&](const char* nome) {
    auto* l = new ui::TLabel(dados, QString::fromLatin1(nome));
    l->setMinimumWidth(220);
    grade->addWidget(l, linha, 3);
    return l;
  };
  auto campo = [&](const char* nome, int largura) {
    auto* e = new ui::TEdit(dados, QString::fromLatin1(nome));
    e->setFixedWidth(largura);
    grade->addWidget(e, linha, 1);
    return e;
  };
  auto lupa = [&](ui::TEdit* e, const char* nome) {
    auto* b = new ui::TSpeedButton(dados, QString::fromLatin1(nome), QStringLiteral("..."));
    // Ties the button to its edit field, so the field knows which look-up belongs to it.
    e->SetLookupButton(b);
    grade->addWidget(b, linha, 2);
    return b;
  };
  rotulo("lblCliente", "Cliente");
  txtCliente = new ui::TLabel(dados, QStringLiteral("txtCliente"));
  txtCliente->setMinimumWidth(300);
  grade->addWidget(txtCliente, linha++, 1, 1, 3);
  rotulo("lblTitulo", "Título");
  edtTitulo = campo("edtTitulo", 140);
  ++linha;
  // A code looked up: label, edit, "..." and the description it finds.
  auto consulta = [&](const char* rotuloNome, const char* texto, const char* editNome, ui::TEdit*& e, const char* botaoNome,
                      ui::TSpeedButton*& b, const char* descricaoNome, ui::TLabel*& d) {
    // The edit, button and description parameters are references to the window's members, so this
    // helper fills those members as well as the row.
    rotulo(rotuloNome, texto);
    e = campo(editNome, 90);
    b = lupa(e, botaoNome);
    d = descricao(descricaoNome);
    ++linha;
  };
  consulta("lblContaContabil", "Conta Contábil", "edtContaContabil", edtContaContabil, "b_conta_contabil", b_conta_contabil,
           "txtDescricaoContaContabil", txtDescricaoContaContabil);
  consulta("lblEspecie", "Espécie Cobrança", "edtEspecieCobranca", edtEspecieCobranca, "b_especie_cobranca", b_especie_cobranca,
           "txtDescricaoEspecieCobranca", txtDescricaoEspecieCobranca);
  consulta("lblBanco", "Banco", "edtBanco", edtBanco, "b_banco", b_banco, "txtDescricaoBanco", txtDescricaoBanco);
  consulta("lblConta", "Conta Corrente", "edtContaCorrente", edtContaCorrente, "b_conta_corrente", b_conta_corrente,
           "txtDescricaoContaCorrente", txtDescricaoContaCorrente);
  rotulo("lblVencimento", "Vencimento");
  edtDataVencimento = new ui::TDateEdit(dados, QStringLiteral("edtDataVencimento"));
  edtDataVencimento->setFixedWidth(110);
  grade->addWidget(edtDataVencimento, linha++, 1, 1, 2);
  cxRadioGroupValor = new ui::TRadioGroup(dados, QStringLiteral("cxRadioGroupValor"), QStringLiteral("Valor"));
  cxRadioGroupValor->SetItems({QStringLiteral("Aberto"), QStringLiteral("Atualizado")});
  // These codes run parallel to the items: index 0 is "VA" for the open value, index 1 "VT" for
  // the updated one. B_GravarClick derives the same codes from the index.
  cxRadioGroupValor->Values = {QStringLiteral("VA"), QStringLiteral("VT")};
  // Set before the handler is attached, so the starting choice does not call MostraValor, which
  // needs the title window's table.
  cxRadioGroupValor->SetItemIndex(1);
  cxRadioGroupValor->OnChange = [this](ui::TObject* s) { cxRadioGroupValorClick(s); };
  grade->addWidget(cxRadioGroupValor, linha, 0, 1, 3);
  txtValor = new ui::TLabel(dados, QStringLiteral("txtValor"));
  txtValor->setMinimumWidth(120);
  txtValor->SetAlignment(ui::taRightJustify);
  grade->addWidget(txtValor, linha++, 3, Qt::AlignLeft | Qt::AlignVCenter);
  grade->setColumnStretch(3, 1);
  // The empty row after the last one takes the spare height, which keeps the fields together at
  // the top.
  grade->setRowStretch(linha, 1);
  b_conta_contabil->OnClick = [this](ui::TObject* s) { b_conta_contabilClick(s); };
  b_especie_cobranca->OnClick = [this](ui::TObject* s) { b_especie_cobrancaClick(s); };
  b_banco->OnClick = [this](ui::TObject* s) { b_bancoClick(s); };
  b_conta_corrente->OnClick = [this](ui::TObject* s) { b_conta_correnteClick(s); };
  // As large as the rows need below the tool bar, and not smaller.
  const QSize precisa = grade->minimumSize();
  setMinimumSize(std::max(precisa.width(), ToolBar1->minimumSizeHint().width()), precisa.height() + Panel_ToolBar->height());
  // 560 by 320 is the wished size; a larger minimum wins, for instance with a wider font.
  resize(std::max(560, minimumWidth()), std::max(320, minimumHeight()));

  edtContaContabil->OnExit = [this](ui::TObject* s) { edtContaContabilExit(s); };
  edtEspecieCobranca->OnExit = [this](ui::TObject* s) { edtEspecieCobrancaExit(s); };
  edtBanco->OnEnter = [this](ui::TObject* s) { edtBancoEnter(s); };
  edtBanco->OnExit = [this](ui::TObject* s) { edtBancoExit(s); };
  // Entering the account field notes the bank as well, so OldCodBanco equals the bank on screen
  // from then on.
  edtContaCorrente->OnEnter = [this](ui::TObject* s) { edtBancoEnter(s); };
  edtContaCorrente->OnExit = [this](ui::TObject* s) { edtContaCorrenteExit(s); };

  // A company row without a separator counts as "-"; ProximoNumeroTitulo uses the same default
  // when there is no row at all.
  Q_NumeroTitulo = Consulta(this, QStringLiteral("Q_NumeroTitulo"),
                            QStringLiteral("SELECT /*PRG #6085*/ NVL(SEPARADOR_SUFIXO_PARCELA, '-') SEPARADOR FROM KOLVA_FIN.PARAMETROS "
                                           "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
  // The descending order puts the textually greatest match first, and that is the row
  // ProximoNumeroTitulo reads.
  Q_LocalizaTitulo = Consulta(this, QStringLiteral("Q_LocalizaTitulo"),
                              QStringLiteral("SELECT /*PRG #6085*/ NUMERO_TITULO FROM KOLVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO LIKE :NUMERO "
                                             "AND CODIGO_EMPRESA = :EMPRESA AND CODIGO_CLIENTE = :CLIENTE "
                                             "AND SEQUENCIAL_ESPECIE_TITULO = :ESPECIE ORDER BY NUMERO_TITULO DESC"));
  // A row here means the title already has a slip. That blocks the undo and turns printing into a
  // reprint.
  Q_VerificaBoleto = Consulta(this, QStringLiteral("Q_VerificaBoleto"),
                              QStringLiteral("SELECT /*PRG #6085*/ ID_TITULO_RECEBER_BOLETO FROM kolva_fin.titulo_receber_boleto "
                                             "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
  // Goes from the source title to its conversion and from there to the titles that conversion
  // produced. The account shown is the correspondent's when there is one, otherwise the title's
  // own. With several results the lowest key comes first, and it is the one the window works with.
  Q_TituloReceberGerado = Consulta(
      this, QStringLiteral("Q_TituloReceberGerado"),
      QStringLiteral("SELECT /*PRG #6085*/ T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.CODIGO_EMPRESA, T.CODIGO_CLIENTE, "
                     "C.RAZAO_SOCIAL, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR, T.ABATIMENTO, T.DESCONTO, T.MULTA, T.MORA_DIARIA, "
                     "T.CODIGO_BANCO, T.SEQUENCIAL_CONTA_CORRENTE, T.SEQ_CONTA_CORRESPONDENTE, T.ID_ESPECIE_COBRANCA, "
                     "CC.NUMERO_CONTA, KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE)) VALOR_ATUALIZADO "
                     "FROM kolva_fin.item_conversao_receber O, kolva_fin.item_conversao_receber D, KOLVA_FIN.TITULO_RECEBER T "
                     "LEFT JOIN KOLVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
                     "LEFT JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = "
                     "NVL(T.SEQ_CONTA_CORRESPONDENTE, T.SEQUENCIAL_CONTA_CORRENTE) "
                     "WHERE O.SEQUENCIAL_TITULO_ORIGEM = :TITULO AND D.SEQUENCIAL_CONVERSAO = O.SEQUENCIAL_CONVERSAO "
                     "AND D.SEQUENCIAL_TITULO_DESTINO = T.SEQUENCIAL_TITULO_RECEBER ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
  // Lets the read-only detail window show the current row of the generated title.
  DS_TituloReceberGerado = Make<db::TDataSource>();
  DS_TituloReceberGerado->SetDataSet(Q_TituloReceberGerado);
  // The three web service statements are the same ones the normal slip window uses, so a column
  // changed there changes here too.
  Q_ParametrosPlugBoleto = Consulta(this, QStringLiteral("Q_ParametrosPlugBoleto"), SqlParametrosPlugBoleto());
  Q_Obs_Banco = Consulta(this, QStringLiteral("Q_Obs_Banco"), SqlObsBanco());
  Q_SolicitaPlugBoleto = Consulta(this, QStringLiteral("Q_SolicitaPlugBoleto"), SqlSolicitaPlugBoleto());
}

// Returns the title window's live table, not a copy, so its values are those of the row that
// window stands on. It throws when the window or its table is missing, which spares the callers a
// null test.
db::TDataSet& TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::Origem() const {
  if (!F_Titulo_Receber_Novo_Detalhe || !F_Titulo_Receber_Novo_Detalhe->MainTable)
    throw rtl::Exception(QStringLiteral("A janela do título a receber não está aberta."));
  return *F_Titulo_Receber_Novo_Detalhe->MainTable;
}

// Shows the amount that belongs to the chosen option, taken from the source title's row; any index
// other than 1 counts as the open value.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::MostraValor() {
  const db::TDataSet& o = Origem();
  const double v = o.FieldByName(cxRadioGroupValor->ItemIndex() == 1 ? QStringLiteral("VALOR_ATUALIZADO") : QStringLiteral("VALOR_ABERTO")).AsFloat();
  txtValor->SetMoney(v);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::cxRadioGroupValorClick(ui::TObject*) { MostraValor(); }

// Proposes the next free number by raising the instalment part. With separator "-", "1234-2/A"
// splits into prefix "1234", instalment 2 and suffix "A"; the candidate is formatted from "1234"
// and 3, and "/A" is put back. While a title of the same company, customer and kind has that
// number, the search continues from the one found.
QString TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::ProximoNumeroTitulo(const QString& numero, double empresa, double cliente,
                                                                               double especieTitulo) {
  Q_NumeroTitulo->Close();
  Q_NumeroTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(empresa);
  Q_NumeroTitulo->Open();
  const QString separador = Q_NumeroTitulo->IsEmpty() ? QStringLiteral("-") : Q_NumeroTitulo->Fields(0).AsString();
  auto partes = [&](const QString& n) {
    TNumeroPartes p;
    QString resto = n.trimmed();
    // The cut is made at the first slash, so further slashes stay in the suffix. It has to come
    // off first, or the instalment would not convert to a number.
    const int barra = resto.indexOf(QLatin1Char('/'));
    if (barra >= 0) {
      p.sufixo = resto.mid(barra + 1);
      resto = resto.left(barra);
    }
    // The last separator counts, so "AB-12-3" keeps the prefix "AB-12" and gives instalment 3. An
    // empty separator is treated as not found.
    const int s = separador.isEmpty() ? -1 : resto.lastIndexOf(separador);
    bool ok = false;
    const double parcela = s >= 0 ? resto.mid(s + separador.size()).toDouble(&ok) : 0;
    // Text after the separator that is not a number, as in "1234-X", is no instalment. The whole
    // text then becomes the prefix with instalment 0.
    if (s >= 0 && ok) {
      p.prefixo = resto.left(s);
      p.parcela = parcela;
    } else {
      p.prefixo = resto;
    }
    return p;
  };
  auto candidato = [&](const TNumeroPartes& p) {
    const double nova = p.parcela + 1;
    // With nothing left as prefix the new instalment number takes its place: "-5" gives 6 for both
    // parts. The suffix arguments are left empty because the suffix is added on the next line.
    QString c = FormataNumeroTituloReceber(empresa, p.prefixo.trimmed().isEmpty() ? rtl::FloatToStr(nova) : p.prefixo, nova, QString(), QString());
    if (!p.sufixo.isEmpty()) c += QStringLiteral("/") + p.sufixo;
    return c;
  };
  QString c = candidato(partes(numero));
  // The limit makes sure the loop ends; after 1000 rounds the candidate then in hand is returned.
  for (int i = 0; i < 1000; ++i) {
    Q_LocalizaTitulo->Close();
    Q_LocalizaTitulo->ParamByName(QStringLiteral("NUMERO")).SetAsString(c);
    Q_LocalizaTitulo->ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(empresa);
    Q_LocalizaTitulo->ParamByName(QStringLiteral("CLIENTE")).SetAsFloat(cliente);
    Q_LocalizaTitulo->ParamByName(QStringLiteral("ESPECIE")).SetAsFloat(especieTitulo);
    Q_LocalizaTitulo->Open();
    // No title has this number, so the candidate is the result.
    if (Q_LocalizaTitulo->IsEmpty()) break;
    // The number found is split anew, so its own prefix, instalment and suffix are the base of the
    // next try.
    c = candidato(partes(Q_LocalizaTitulo->Fields(0).AsString()));
  }
  Q_LocalizaTitulo->Close();
  return c;
}

// Fills the fields from the source title, proposes value, due date and number, and sets the
// buttons according to whether the title was already converted.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::FormShow(ui::TObject* Sender) {
  TF_Consult_Form5::FormShow(Sender);
  // Kept so that habilitaQueriesPlugBoleto can put the statement back before each opening.
  FSQLPlugBoleto = Q_ParametrosPlugBoleto->SQL.Text();
  const db::TDataSet& o = Origem();
  auto F = [&](const char* c) -> db::TField& { return o.FieldByName(QString::fromLatin1(c)); };
  txtCliente->SetCaption(F("CODIGO_CLIENTE").AsString() + QStringLiteral(" - ") + F("RAZAO_SOCIAL_CLIENTE").AsString());
  edtContaContabil->SetText(F("CODIGO_EMPENHO").AsString());
  txtDescricaoContaContabil->SetCaption(F("DESCRICAO_EMPENHO").AsString());
  edtEspecieCobranca->SetText(F("ID_ESPECIE_COBRANCA").AsString());
  txtDescricaoEspecieCobranca->SetCaption(F("DESCRICAO_ESPECIE_COBRANCA").AsString());
  // Null and empty text both mean "no correspondent bank". Bank, account number and account key
  // then follow this one test, so the three come from the same source.
  const bool correspondente = !F("BANCO_CORRESPONDENTE").IsNull() && !F("BANCO_CORRESPONDENTE").AsString().isEmpty();
  edtBanco->SetText(F(correspondente ? "BANCO_CORRESPONDENTE" : "CODIGO_BANCO").AsString());
  edtContaCorrente->SetText(F(correspondente ? "NUMERO_CONTA_CORRES" : "NUMERO_CONTA").AsString());
  v_sequencial_conta_corrente = F(correspondente ? "SEQ_CONTA_CORRESPONDENTE" : "SEQUENCIAL_CONTA_CORRENTE").AsFloat();
  // Equal values mean "bank unchanged", so merely passing through the bank field does not swap the
  // title's account for the bank's default.
  NewCodBanco = OldCodBanco = edtBanco->Text().toDouble();
  txtDescricaoBanco->SetCaption(F("NOME_BANCO").AsString());
  txtDescricaoContaCorrente->SetCaption(F("NOME_CONTA_CORRENTE").AsString());
  MostraValor();
  const rtl::TDateTime hoje = std::floor(DataHoraServidor());
  const rtl::TDateTime vencimento = F("DATA_VENCIMENTO").IsNull() ? 0.0 : std::floor(F("DATA_VENCIMENTO").AsDateTime());
  // The later of today and the source's due date: a title due in ten days keeps its date, an
  // overdue one gets today. A missing date is 0 and so also gives today.
  edtDataVencimento->SetDate(hoje > vencimento ? hoje : vencimento);
  v_numero_titulo = ProximoNumeroTitulo(F("NUMERO_TITULO").AsString(), F("CODIGO_EMPRESA").AsFloat(), F("CODIGO_CLIENTE").AsFloat(),
                                        F("SEQUENCIAL_ESPECIE_TITULO").AsFloat());
  edtTitulo->SetText(v_numero_titulo);
  // The state is taken from the conversion tables, not remembered, so reopening the window for a
  // converted title offers the undo at once.
  const bool gerado = TituloGerado() != 0;
  B_Gravar->SetCaption(gerado ? QStringLiteral("&Desfazer") : QStringLiteral("&Gravar"));
  b_detalhe->SetEnabled(gerado);
  b_imprime->SetEnabled(gerado);
  B_Gravar->SetEnabled(true);
}

// Closes just the queries of the web service; the remaining ones go with the window.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::FormClose(ui::TObject*, ui::TCloseAction&) {
  Q_ParametrosPlugBoleto->Close();
  Q_Obs_Banco->Close();
  Q_SolicitaPlugBoleto->Close();
}

// Returns the generated title's key, or 0 when there is none. It also leaves Q_TituloReceberGerado
// freshly opened on that row, and callers go on to read further columns from it.
double TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TituloGerado() {
  Q_TituloReceberGerado->Close();
  Q_TituloReceberGerado->ParamByName(QStringLiteral("TITULO")).SetValue(Origem().FieldByName(QStringLiteral("CHAVE")).Value());
  Q_TituloReceberGerado->Open();
  return Q_TituloReceberGerado->IsEmpty() ? 0.0 : Q_TituloReceberGerado->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat();
}

// Refreshes the description and refuses accounts that are inactive or not meant for finance. An
// empty field is accepted and just clears the description.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaContabilExit(ui::TObject*) {
  const QString codigo = edtContaContabil->Text().trimmed();
  if (codigo.isEmpty()) {
    txtDescricaoContaContabil->SetCaption(QString());
    return;
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #6085*/ DESCRICAO, NVL(ATIVO, 0) ATIVO, NVL(TIPO_EMPENHO_FINANCEIRO, 0) FINANCEIRO "
                               "FROM KOLVA_GER.EMPENHO WHERE CODIGO_EMPENHO = :CODIGO_EMPENHO"));
  q.ParamByName(QStringLiteral("CODIGO_EMPENHO")).SetAsString(codigo);
  q.Open();
  txtDescricaoContaContabil->SetCaption(q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESCRICAO")).AsString());
  // With a unified chart of accounts the title window adds a check of its own, made before the
  // ones below, and the messages speak of an accounting account.
  const bool unificado = F_Titulo_Receber_Novo_Detalhe && F_Titulo_Receber_Novo_Detalhe->plano_contas_unificado == 1;
  if (unificado) F_Titulo_Receber_Novo_Detalhe->verifica_conta_contabil(codigo);
  // An unknown code leaves the description blank and ends without a message; there is no row to
  // test further.
  if (q.IsEmpty()) return;
  // A null flag was read as 0 in the query and so counts as inactive. This test comes first, so an
  // account failing both gets the message about being inactive.
  if (q.FieldByName(QStringLiteral("ATIVO")).AsInteger() != 1)
    Aviso(unificado ? QStringLiteral("Conta Contábil Desativada!!") : QStringLiteral("Empenho Desativado!!"), edtContaContabil);
  if (q.FieldByName(QStringLiteral("FINANCEIRO")).AsInteger() != 1)
    Aviso(unificado ? QStringLiteral("Conta Contábil não ativada para Financeiro!!") : QStringLiteral("Empenho não ativado para Financeiro!!"),
          edtContaContabil);
}

// A collection type can dictate the bank. A changed or re-entered type drops the current account,
// then either loads and locks the type's bank or leaves the bank open.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtEspecieCobrancaExit(ui::TObject*) {
  const QString especie = edtEspecieCobranca->Text().trimmed();
  if (especie.isEmpty()) {
    // An empty type shows this text and leaves bank and account as they are.
    txtDescricaoEspecieCobranca->SetCaption(QStringLiteral("< Todos >"));
    return;
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #6085*/ DESCRICAO, TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA FROM KOLVA_FIN.Especie_Cobranca "
                               "WHERE ID_ESPECIE_COBRANCA = :ID"));
  q.ParamByName(QStringLiteral("ID")).SetAsString(especie);
  q.Open();
  txtDescricaoEspecieCobranca->SetCaption(q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("DESCRICAO")).AsString());
  edtContaCorrente->Clear();
  txtDescricaoContaCorrente->SetCaption(QString());
  // Number, name and key of the account are cleared together; a key left behind would belong to an
  // account no longer on screen.
  v_sequencial_conta_corrente = 0;
  // A title that goes through a correspondent bank keeps its free choice of bank, even for a "CO"
  // type.
  const bool semCorrespondente = Origem().FieldByName(QStringLiteral("BANCO_CORRESPONDENTE")).AsString().isEmpty();
  if (!q.IsEmpty() && q.FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("CO") && semCorrespondente) {
    // Setting the text from code does not raise the field's events, so enter and exit are called
    // by hand around it. Enter first notes the old bank, which exit compares with the new one to
    // decide about the default account.
    edtBancoEnter(edtBanco);
    edtBanco->SetText(q.FieldByName(QStringLiteral("CODIGO_BANCO")).AsString());
    edtBancoExit(edtBanco);
    // Reached after the type's bank was accepted; edtBancoExit aborts on a missing or unknown
    // bank, and the field then stays as it was.
    edtBanco->SetEnabled(false);
    edtBanco->SetColor(ui::clBtnFace);
    mora = q.FieldByName(QStringLiteral("PERCENTUAL_MORA_DIARIA")).AsFloat();
    multa = q.FieldByName(QStringLiteral("MULTA")).AsFloat();
  } else {
    edtBanco->SetEnabled(true);
    edtBanco->SetColor(ui::clWindow);
    mora = multa = 0;
  }
}

// Notes the bank before an edit. Text that is empty or not a number reads as 0.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoEnter(ui::TObject*) { OldCodBanco = edtBanco->Text().toDouble(); }

// Checks the bank, shows its name and, if the system is set up for it, brings in the bank's
// default account.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoExit(ui::TObject*) {
  const double banco = edtBanco->Text().toDouble();
  // No bank: the name is cleared and the event ends silently, without a dialog.
  if (banco == 0) {
    txtDescricaoBanco->SetCaption(QString());
    rtl::Abort();
  }
  const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), QString(), banco);
  if (nome.isNull()) {
    ui::MessageDlg(QStringLiteral("Banco inválido! Verifique!"), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  txtDescricaoBanco->SetCaption(nome.toString());
  // Assigned after the check, so it holds the last bank that was accepted.
  NewCodBanco = banco;
  // Both conditions are needed. Without the comparison, leaving an untouched bank field would
  // overwrite an account the user had picked.
  if (ConfigKolva(QStringLiteral("conta_corrente_titulo_receber")).toString() == QLatin1String("1") && NewCodBanco != OldCodBanco) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #6085*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.NOME FROM KOLVA_FIN.BANCO B, "
                                 "KOLVA_FIN.CONTA_CORRENTE C WHERE C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE "
                                 "AND B.CODIGO_BANCO = :BANCO"));
    q.ParamByName(QStringLiteral("BANCO")).SetAsFloat(banco);
    q.Open();
    // A bank without a default account leaves the account fields as they were. B_GravarClick still
    // tests that account and bank belong together.
    if (!q.IsEmpty()) {
      v_sequencial_conta_corrente = q.Fields(0).AsFloat();
      edtContaCorrente->SetText(q.Fields(1).AsString());
      txtDescricaoContaCorrente->SetCaption(q.Fields(2).AsString());
    }
  }
}

// Finds the key behind the typed account number. The number is not unique within a bank, so with
// several matches the user picks one in the search window.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaCorrenteExit(ui::TObject*) {
  const QString numero = edtContaCorrente->Text().trimmed();
  auto limpa = [this] {
    v_sequencial_conta_corrente = 0;
    edtContaCorrente->Clear();
    txtDescricaoContaCorrente->SetCaption(QString());
  };
  // "0" is treated like an empty field, and both drop the account key too.
  if (numero.isEmpty() || numero == QLatin1String("0")) {
    limpa();
    return;
  }
  try {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #6085*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NOME FROM KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.AGENCIA A "
                                 "WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND A.CODIGO_BANCO = :BANCO AND C.NUMERO_CONTA = :NUMERO"));
    // With this setting the accounts are limited to those of the title's local company and those
    // linked to it through the branch table.
    const bool local = F_Titulo_Receber_Novo_Detalhe && F_Titulo_Receber_Novo_Detalhe->nUtilizaEmpresaLocal == 1;
    if (local)
      q.SQL.Add(QStringLiteral(" AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KOLVA_FIS.FILIAL F "
                               "WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))"));
    q.ParamByName(QStringLiteral("BANCO")).SetAsFloat(edtBanco->Text().toDouble());
    q.ParamByName(QStringLiteral("NUMERO")).SetAsString(numero);
    // The parameter exists only when the condition was added above, so it is bound under the same
    // test.
    if (local) q.ParamByName(QStringLiteral("EMPRESA")).SetValue(Origem().FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).Value());
    q.Open();
    // One match is taken as it is. With none the typed number stays visible, but the key becomes
    // 0, and saving then refuses the account.
    if (q.RecordCount() < 2) {
      v_sequencial_conta_corrente = q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
      txtDescricaoContaCorrente->SetCaption(q.IsEmpty() ? QString() : q.Fields(1).AsString());
    } else {
      ui::MessageDlg(QStringLiteral("Existem várias contas correntes com o número informado..\r Informe a conta corrente desejada na pesquisa a seguir!"),
                     ui::mtWarning, ui::mbOK);
      const rtl::Variant conta = PesquisaConta();
      if (conta.isNull()) {
        limpa();
      } else {
        v_sequencial_conta_corrente = conta.toFloat();
        db::TQuery c;
        c.SQL.SetText(QStringLiteral("SELECT /*PRG #6085*/ NUMERO_CONTA, NOME FROM KOLVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :C"));
        // The search returns just the key, so number and name are read again to show the account
        // that was picked.
        c.ParamByName(QStringLiteral("C")).SetValue(conta);
        c.Open();
        edtContaCorrente->SetText(c.IsEmpty() ? QString() : c.Fields(0).AsString());
        txtDescricaoContaCorrente->SetCaption(c.IsEmpty() ? QString() : c.Fields(1).AsString());
      }
    }
  } catch (const rtl::EAbort&) {
    // An abort must stay an abort; the general handler below would swallow it and clear the
    // fields.
    throw;
  } catch (const std::exception&) {
    // Any other failure empties the account without a message, so no key remains that could not be
    // confirmed.
    limpa();
  }
}

// Searches the accounts of the bank on screen by name and returns the key, or Null when nothing
// was picked. It applies the same company limit as edtContaCorrenteExit, so typing and searching
// offer the same accounts.
rtl::Variant TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::PesquisaConta() {
  QString sql = QStringLiteral(
      "SELECT /*PRG #6085*/ C.NOME \"Nome\", C.NUMERO_CONTA \"Conta\", A.CODIGO_AGENCIA \"Agência\", C.SEQUENCIAL_CONTA_CORRENTE \"ID\" "
      "FROM KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.AGENCIA A WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
      "AND A.CODIGO_BANCO = :CODIGO_BANCO AND C.NOME LIKE :WORDSEARCH");
  std::vector<std::pair<QString, rtl::Variant>> params{{QStringLiteral("CODIGO_BANCO"), rtl::Variant(edtBanco->Text().toDouble())}};
  if (F_Titulo_Receber_Novo_Detalhe && F_Titulo_Receber_Novo_Detalhe->nUtilizaEmpresaLocal == 1) {
    sql += QStringLiteral(" AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KOLVA_FIS.FILIAL F "
                          "WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))");
    params.push_back({QStringLiteral("EMPRESA"), Origem().FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).Value()});
  }
  return Pesquisa(sql + QStringLiteral(" ORDER BY 1"), 4, params);
}

// Offers active finance accounts of group types R and I, so a picked account meets the two
// conditions edtContaContabilExit tests afterwards.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_conta_contabilClick(ui::TObject*) {
  QString sql = QStringLiteral(
      "SELECT /*PRG #6085*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KOLVA_GER.EMPENHO E, KOLVA_GER.GRUPO_EMPENHO G "
      "WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('R', 'I') AND NVL(E.ATIVO, 0) = 1 "
      "AND NVL(E.TIPO_EMPENHO_FINANCEIRO, 0) = 1 AND E.DESCRICAO LIKE :WORDSEARCH");
  std::vector<std::pair<QString, rtl::Variant>> params;
  // With a unified chart the list shrinks to accounts assigned to the title's company or to one
  // linked to it as a branch.
  if (F_Titulo_Receber_Novo_Detalhe && F_Titulo_Receber_Novo_Detalhe->plano_contas_unificado == 1) {
    sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KOLVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO "
                          "AND (EC.CODIGO_EMPRESA = :EMPRESA OR EC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KOLVA_FIS.FILIAL F "
                          "WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA)))");
    params.push_back({QStringLiteral("EMPRESA"), Origem().FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value()});
  }
  const rtl::Variant v = Pesquisa(sql + QStringLiteral(" ORDER BY 2"), 2, params);
  if (v.isNull()) return;
  edtContaContabil->SetText(v.toString());
  // The exit handler is called by hand, so a picked code gets the same description and checks as a
  // typed one.
  edtContaContabilExit(edtContaContabil);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_especie_cobrancaClick(ui::TObject*) {
  const rtl::Variant v = Pesquisa(QStringLiteral("SELECT /*PRG #6085*/ DESCRICAO \"Descrição\", ID_ESPECIE_COBRANCA \"Código\" "
                                                 "FROM KOLVA_FIN.ESPECIE_COBRANCA WHERE DESCRICAO LIKE :WORDSEARCH ORDER BY 1"),
                                  2);
  if (v.isNull()) return;
  edtEspecieCobranca->SetText(v.toString());
  // Applies the effects of the new type at once: the account is cleared and the bank may be set
  // and locked.
  edtEspecieCobrancaExit(edtEspecieCobranca);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_bancoClick(ui::TObject*) {
  const rtl::Variant v = Pesquisa(QStringLiteral("SELECT /*PRG #6085*/ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KOLVA_FIN.BANCO "
                                                 "WHERE NOME LIKE :WORDSEARCH ORDER BY 1"),
                                  2);
  if (v.isNull()) return;
  // Has to run before the text changes, or old and new bank would be equal and the default account
  // would not be loaded.
  edtBancoEnter(edtBanco);
  edtBanco->SetText(v.toString());
  edtBancoExit(edtBanco);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_conta_correnteClick(ui::TObject*) {
  const rtl::Variant conta = PesquisaConta();
  if (conta.isNull()) return;
  db::TQuery c;
  c.SQL.SetText(QStringLiteral("SELECT /*PRG #6085*/ NUMERO_CONTA, NOME FROM KOLVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :C"));
  c.ParamByName(QStringLiteral("C")).SetValue(conta);
  c.Open();
  // The account was not found on the second read, so the fields keep their present account.
  if (c.IsEmpty()) return;
  // The key is set together with number and name, because B_GravarClick demands that key and
  // number match.
  v_sequencial_conta_corrente = conta.toFloat();
  edtContaCorrente->SetText(c.Fields(0).AsString());
  txtDescricaoContaCorrente->SetCaption(c.Fields(1).AsString());
}

// Saves the conversion or undoes it, depending on the button's caption. Both branches read the
// conversion tables afterwards and change the buttons according to what they find there.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::B_GravarClick(ui::TObject*) {
  // Takes the focus away from the field being edited, so that it is left, and its exit handler can
  // run, before its value is read.
  SetActiveControl(nullptr);
  const rtl::Variant origem = Origem().FieldByName(QStringLiteral("CHAVE")).Value();
  if (B_Gravar->Caption() == QLatin1String("&Gravar")) {
    const double banco = edtBanco->Text().toDouble();
    // Checked again at this point because an exit handler that aborts does not by itself prove
    // what the field holds when the button is pressed.
    if (BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), QString(), banco).isNull())
      Aviso(QStringLiteral("Banco inválido! Verifique!"), edtBanco);
    db::TQuery c;
    // Bank, key and number have to fit the same account row. This catches a number typed without a
    // matching key, for example the key 0 left by an unknown account, and an account of another
    // bank.
    c.SQL.SetText(QStringLiteral("SELECT /*PRG #6085*/ C.SEQUENCIAL_CONTA_CORRENTE FROM KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.AGENCIA A "
                                 "WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND A.CODIGO_BANCO = :BANCO "
                                 "AND C.SEQUENCIAL_CONTA_CORRENTE = :CONTA AND C.NUMERO_CONTA = :NUMERO"));
    c.ParamByName(QStringLiteral("BANCO")).SetAsFloat(banco);
    c.ParamByName(QStringLiteral("CONTA")).SetAsFloat(v_sequencial_conta_corrente);
    c.ParamByName(QStringLiteral("NUMERO")).SetAsString(edtContaCorrente->Text().trimmed());
    c.Open();
    if (c.IsEmpty()) Aviso(QStringLiteral("Número da conta inválido ou não pertence ao Banco! Verifique!"), edtContaCorrente);
    ExecutaBloco(QStringLiteral(" begin \n   kolva_fin.pkg_titulo_receber.gera_titulo_complementar(:TITULO, :NUMERO, :EMPENHO, :ESPECIE, "
                                ":BANCO, :CONTA, :VENCIMENTO, :ORIGEM, :VALOR); \n end;"),
                 [&](db::TQuery& q) {
                   // The lambda runs inside ExecutaBloco, before this handler ends, so its
                   // references to the local values remain valid.
                   q.ParamByName(QStringLiteral("TITULO")).SetValue(origem);
                   q.ParamByName(QStringLiteral("NUMERO")).SetAsString(edtTitulo->Text().trimmed());
                   q.ParamByName(QStringLiteral("EMPENHO")).SetAsString(edtContaContabil->Text().trimmed());
                   q.ParamByName(QStringLiteral("ESPECIE")).SetAsString(edtEspecieCobranca->Text().trimmed());
                   q.ParamByName(QStringLiteral("BANCO")).SetAsFloat(banco);
                   q.ParamByName(QStringLiteral("CONTA")).SetAsFloat(v_sequencial_conta_corrente);
                   q.ParamByName(QStringLiteral("VENCIMENTO")).SetValue(rtl::Variant::fromDateTime(edtDataVencimento->Date()));
                   // The code given on opening; "S" stands for the substitute slip.
                   q.ParamByName(QStringLiteral("ORIGEM")).SetAsString(v_origem_processo);
                   // The procedure receives which amount to use, not the amount shown, so the
                   // label is for the user's information.
                   q.ParamByName(QStringLiteral("VALOR")).SetAsString(cxRadioGroupValor->ItemIndex() == 1 ? QStringLiteral("VT") : QStringLiteral("VA"));
                 });
    const double gerado = TituloGerado();
    // Success is judged by finding the generated title, not by the block having run without an
    // error. Without one the caption stays and a further click tries to save again.
    if (gerado != 0) {
      ui::MessageDlg(QStringLiteral("Conversão realizada com sucesso! Gerado a Chave ") + rtl::FloatToStr(gerado), ui::mtInformation, ui::mbOK);
      B_Gravar->SetCaption(QStringLiteral("&Desfazer"));
      b_detalhe->SetEnabled(true);
      b_imprime->SetEnabled(true);
    }
    return;
  }
  if (ui::MessageDlg(QStringLiteral("Deseja realmente desfazer a Conversão do Título?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  // Read afresh, so the slip test below looks at the title that exists now.
  const double gerado = TituloGerado();
  Q_VerificaBoleto->Close();
  Q_VerificaBoleto->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(gerado);
  Q_VerificaBoleto->Open();
  // Once the new title has a slip the conversion can no longer be undone, and nothing is changed.
  if (!Q_VerificaBoleto->IsEmpty()) {
    ui::MessageDlg(QStringLiteral("Operação não permitida o boleto já foi impresso!"), ui::mtError, ui::mbOK);
    return;
  }
  // The procedure is given the source title's key, not the key of the title to be removed.
  ExecutaBloco(QStringLiteral(" begin \n   kolva_fin.pkg_titulo_receber.exclui_titulo_complementar(:TITULO); \n end;"),
               [&](db::TQuery& q) { q.ParamByName(QStringLiteral("TITULO")).SetValue(origem); });
  // The buttons go back to the saving state only after the conversion is really gone from the
  // tables.
  if (TituloGerado() == 0) {
    ui::MessageDlg(QStringLiteral("Conversão desfeita com sucesso!"), ui::mtInformation, ui::mbOK);
    B_Gravar->SetCaption(QStringLiteral("&Gravar"));
    b_detalhe->SetEnabled(false);
    b_imprime->SetEnabled(false);
  }
}

namespace {

// The generated title, read only.
class TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza : public TF_Single_Form5 {
 public:
  // Builds one label and one read-only field for each table entry, all bound to the caller's data
  // source. The window runs no query, so the caller has to load the row before showing it.
  TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza(ui::TComponent* owner, db::TDataSource* ds)
      : TF_Single_Form5(owner, QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza")) {
    SetCaption(QStringLiteral("Detalhes Título Receber"));
    struct C {
      const char* campo;
      const char* rotulo;
      const char* formato;
    };
    // The column name also names the controls, and the third entry is the number format. The daily
    // interest shows four decimals, the other amounts two.
    const C campos[] = {{"SEQUENCIAL_TITULO_RECEBER", "Chave", ""},  {"NUMERO_TITULO", "Título", ""},
                        {"RAZAO_SOCIAL", "Cliente", ""},            {"DATA_EMISSAO", "Emissão", ""},
                        {"DATA_VENCIMENTO", "Vencimento", ""},      {"VALOR", "Valor", ",0.00"},
                        {"ABATIMENTO", "Abatimento", ",0.00"},      {"DESCONTO", "Desconto", ",0.00"},
                        {"MULTA", "Multa", ",0.00"},                {"MORA_DIARIA", "Mora Diária", ",0.0000"},
                        {"VALOR_ATUALIZADO", "Valor Atualizado", ",0.00"}};
    int y = 50;
    for (const C& c : campos) {
      auto* l = new ui::TLabel(this, QStringLiteral("lbl") + QString::fromLatin1(c.campo), QString::fromUtf8(c.rotulo));
      l->SetBounds(10, y + 2, 110, 18);
      auto* e = new ui::TDBEdit(this, QStringLiteral("DBEdit_") + QString::fromLatin1(c.campo));
      e->SetBounds(130, y, 240, 22);
      e->DisplayFormat = QString::fromLatin1(c.formato);
      e->SetDataSource(ds);
      e->SetDataField(QString::fromLatin1(c.campo));
      e->SetReadOnly(true);
      // Eleven rows of 26 starting at 50 end at 336, which gives a window height of 346. A new
      // entry in the table makes the window grow by itself.
      y += 26;
    }
    resize(390, y + 10);
  }
};

}  // namespace

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_detalheClick(ui::TObject*) {
  // Called for its effect on the query: it reloads the row the detail window is about to show. The
  // returned key is not needed.
  TituloGerado();
  auto* v = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza>(this, DS_TituloReceberGerado);
  try {
    v->ShowModal();
  } catch (...) {
    ui::FreeAndNil(v);
    throw;
  }
  ui::FreeAndNil(v);
}

// Loads the web service's row for the generated title and then the slip observation for its bank
// and account. It needs TituloGerado to have run, because the key comes from that query's current
// row.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::habilitaQueriesPlugBoleto() {
  Q_ParametrosPlugBoleto->Close();
  Q_ParametrosPlugBoleto->SQL.SetText(FSQLPlugBoleto.isEmpty() ? SqlParametrosPlugBoleto() : FSQLPlugBoleto);
  Q_ParametrosPlugBoleto->ParamByName(QStringLiteral("TITULO_RECEBER")).SetValue(Q_TituloReceberGerado->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).Value());
  // Option 0 prints the title's own value, as the conversion has already put the chosen amount
  // into the new title.
  Q_ParametrosPlugBoleto->ParamByName(QStringLiteral("OPCAO_VALOR")).SetValue(0);
  // The statement contains the parameter, so it has to be bound, though with option 0 neither the
  // value nor the due date depends on it.
  Q_ParametrosPlugBoleto->ParamByName(QStringLiteral("DATA_BASE")).SetValue(rtl::Variant::fromDateTime(std::floor(rtl::Now())));
  Q_ParametrosPlugBoleto->Open();
  Q_Obs_Banco->Close();
  Q_Obs_Banco->ParamByName(QStringLiteral("BANCO")).SetValue(Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("CODIGO_BANCO")).Value());
  Q_Obs_Banco->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
      .SetValue(Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).Value());
  Q_Obs_Banco->Open();
}

// Prints the generated title's slip. An existing slip is printed again, through the web service or
// an issuing window; for a title without one the normal slip window opens.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_imprimeClick(ui::TObject*) {
  const db::TDataSet& o = Origem();
  // Reloaded for the title's company, because the discount setting read further down decides
  // whether the slip window is locked.
  if (F_Titulo_Receber_Novo_Detalhe && F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda) {
    F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda->Close();
    F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda->ParamByName(QStringLiteral("codigo_empresa")).SetValue(o.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value());
    F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda->Open();
  }
  const double gerado = TituloGerado();
  if (gerado == 0) return;
  Q_VerificaBoleto->Close();
  Q_VerificaBoleto->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(gerado);
  Q_VerificaBoleto->Open();
  // The correspondent account wins over the title's own. The same preference chose the
  // NUMERO_CONTA of this row, so key and number passed to BoletoHomologado name one account.
  const double conta = Q_TituloReceberGerado->FieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")).IsNull()
                           ? Q_TituloReceberGerado->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat()
                           : Q_TituloReceberGerado->FieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")).AsFloat();
  if (!Q_VerificaBoleto->IsEmpty()) {
    db::TQuery r;
    r.SQL.SetText(QStringLiteral("SELECT /*PRG# 9070*/ CR.TIPO_REMESSA, CR.NOME, CR.NUMERO_CONTA FROM KOLVA_FIN.CONTA_CORRENTE CR, "
                                 "KOLVA_FIN.TITULO_RECEBER TR WHERE CR.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE "
                                 "AND TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
    r.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(gerado);
    r.Open();
    const QString tipo = r.IsEmpty() ? QString() : r.Fields(0).AsString().trimmed();
    // The same two remittance types lead to the web service as in the normal slip window.
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
      habilitaQueriesPlugBoleto();
      // Lives to the end of this block, so the progress display covers registration and printing
      // and goes away on an exception too.
      collection::TProgressoBoletoWeb progresso(QStringLiteral("Registrando o boleto no serviço de boletos..."));
      collection::EnviaBoletos(*Q_ParametrosPlugBoleto, *Q_Obs_Banco, nullptr);
      // Opened after sending, so the print works with the title as it stands after registration.
      Q_SolicitaPlugBoleto->Close();
      Q_SolicitaPlugBoleto->ParamByName(QStringLiteral("TITULO_RECEBER")).SetValue(Q_ParametrosPlugBoleto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).Value());
      Q_SolicitaPlugBoleto->Open();
      collection::ImprimeBoletosLote(*Q_SolicitaPlugBoleto, QStringLiteral("Print"), QString(), nullptr);
    } else {
      auto* e = ui::Create<TF_eDocImpressaoBoleto>(this);
      // This issuing window is new and has no company yet, so it is set before printing. The false
      // in the next call asks for a print instead of a view.
      e->Empresa = o.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat();
      e->ImprimeBoletoGerado(gerado, false);
      ui::FreeAndNil(e);
    }
    return;
  }
  auto* j = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(this);
  // Published in the global as well, so code that looks there finds this window while it is open.
  F_Titulo_Receber_Novo_Detalhe_Boleto = j;
  // Clears up on each way out of the function, including the early return below and exceptions.
  // The global is compared and reset before the window is freed, so it does not point at a deleted
  // window, and an instance set by others in the meantime is left alone.
  struct Libera {
    TF_Titulo_Receber_Novo_Detalhe_Boleto*& j;
    ~Libera() {
      if (F_Titulo_Receber_Novo_Detalhe_Boleto == j) F_Titulo_Receber_Novo_Detalhe_Boleto = nullptr;
      ui::FreeAndNil(j);
    }
  } libera{j};
  // A refusal ends the printing here, before the slip window has been shown.
  if (!BoletoHomologado(Q_TituloReceberGerado->FieldByName(QStringLiteral("NUMERO_CONTA")).AsString(), true, conta,
                        Q_TituloReceberGerado->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).AsFloat()))
    return;
  // Has to come before ShowModal, since the window's FormShow already queries with this key.
  j->setSequencialTitulo(gerado);
  // Missing or closed sales parameters count as "not set". The tests run from left to right, so
  // the field is read only from an open query with a row.
  const bool desconto = F_Titulo_Receber_Novo_Detalhe && F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda &&
                        F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda->Active() && !F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda->IsEmpty() &&
                        F_Titulo_Receber_Novo_Detalhe->Q_ParametrosVenda->FieldByName(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO")).AsInteger() == 1;
  // True locks the slip at the original value and frees the user from giving date and
  // justification for a view or print; false leaves the choices open.
  j->habilitaOpcaoValorDocumento(desconto);
  j->ShowModal();
}
