// Instalment generation of a title receivable.
#include "receivables/u_gerar_parcelas_receber.h"

#include <cmath>

#include "core/u_kolva.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"

// Copies one receivable title into further instalments. PreparaModo sets the window up, and from
// then on the mode is read back from the visibility of the contract rows. Leaving the count field
// checks it and shows the total; B_OKClick checks it again, saves a source title still being
// edited, then loops: due date, new key, next number, duplicate check, copy on the server. The
// first pass of that loop sets the prefix and counter that later passes go on from. Copies are
// committed one by one, so a stop halfway leaves the earlier ones in the table.
TF_GerarParcelasContasReceber* F_GerarParcelasContasReceber = nullptr;

namespace {
ui::TLabel* Rotulo(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int w = 140) {
  auto* l = new ui::TLabel(pai, nome, texto);
  l->SetBounds(x, y, w, 16);
  return l;
}
const QString kSemQuantidade = QStringLiteral("Digite a quantidade de parcelas !");
const QString kTotalDiferente = QStringLiteral("Valor total parcelas diferente do valor do contrato !");

// The numbering parse of the source title: the number with "/" and "-" turned into the company's
// separator, the prefix before the first separator and the instalment between the first and the second.
const QString kNumeracao = QStringLiteral(
    "SELECT /*PRG #6085*/ X.PREFIXO, NVL(TRIM(X.PARCELA), '1') PARCELA, X.SUFIXO\n"
    "  FROM (SELECT SUBSTR(Y.NUMERO_TITULO, 1, Y.INICIO_PARCELA - 2) PREFIXO,\n"
    "               DECODE(Y.FIM_PARCELA, -1, SUBSTR(Y.FORMATADO, Y.INICIO_PARCELA),\n"
    "                      SUBSTR(Y.FORMATADO, Y.INICIO_PARCELA, Y.FIM_PARCELA - Y.INICIO_PARCELA + 1)) PARCELA,\n"
    "               DECODE(Y.FIM_PARCELA, -1, NULL, SUBSTR(Y.FORMATADO, Y.FIM_PARCELA + 2)) SUFIXO\n"
    "          FROM (SELECT Z.NUMERO_TITULO, Z.FORMATADO,\n"
    "                       INSTR(Z.FORMATADO, Z.SEPARADOR) + 1 INICIO_PARCELA,\n"
    "                       INSTR(Z.FORMATADO, Z.SEPARADOR, 1, 2) - 1 FIM_PARCELA\n"
    "                  FROM (SELECT T.NUMERO_TITULO, P.SEPARADOR_SUFIXO_PARCELA SEPARADOR,\n"
    "                               REPLACE(REPLACE(T.NUMERO_TITULO, '/', P.SEPARADOR_SUFIXO_PARCELA), '-',\n"
    "                                       P.SEPARADOR_SUFIXO_PARCELA) FORMATADO\n"
    "                          FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.PARAMETROS P\n"
    "                         WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "                           AND T.SEQUENCIAL_TITULO_RECEBER = :sequencial) Z) Y) X");

// The columns copied unchanged into every instalment.
const char* const kCopiadas[] = {
    "SEQUENCIAL_COBRANCA", "SEQUENCIAL_NOTA_SAIDA", "SEQUENCIAL_TRANSPORTADORA", "CODIGO_EMPENHO", "CODIGO_CLIENTE",
    "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_TIPO_BAIXA", "CODIGO_REPRESENTANTE", "CODIGO_EMPRESA",
    "SEQUENCIAL_TITULO_ANTERIOR", "SEQUENCIAL_BORDERO", "DATA_EMISSAO", "VALOR", "MULTA", "MORA_DIARIA", "DESCONTO",
    "DATA_DESCONTO", "DATA_BAIXA", "VALOR_RECEBIDO", "ORIGEM", "JUSTIFICATIVA", "USUARIO_BAIXA", "COMISSAO",
    "TERMO_RESPONSABILIDADE", "USUARIO_REABERTURA", "DATA_REABERTURA", "NUMERO_TITULO_BANCO", "DATA_COMISSAO",
    "ABATIMENTO", "DESPESAS", "NUMERO_COBRANCA", "NUMERO_RECNO_DATAFLEX", "CODIGO_REPRESENTANTE_BAIXA", "SEQUENCIAL_AD",
    "CODIGO_INDICE", "CODIGO_BANCO", "SEQUENCIAL_CONTA_CORRENTE", "BANCO_CORRESPONDENTE", "OBSERVACAO",
    "DATA_LUCRO_PERDA", "CODIGO_INDICE_LUCRO_PERDA", "VALOR_LUCRO_PERDA", "ID_CONTRATO", "ID_ESPECIE_COBRANCA",
    "CODIGO_EMPRESA_LOCAL", "CODIGO_CLIENTE_EMITENTE", "CODIGO_OBJETO_CUSTO"};

// The joined list replaces %1 twice, in the INSERT and in the SELECT, so both sides keep the same
// column order. A column left out of kCopiadas gets the table's default or null in the copy. VALOR
// is in the list, so a title of 100,00 yields instalments of 100,00, not shares of it. The commit
// sits inside the block: once ExecSQL has returned, the caller can no longer roll that copy back.
QString BlocoInsercao() {
  QStringList colunas;
  for (const char* c : kCopiadas) colunas << QString::fromLatin1(c);
  const QString lista = colunas.join(QStringLiteral(", "));
  return QStringLiteral(
             "BEGIN\n"
             "  INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_VENCIMENTO_ORIGINAL,\n"
             "         DATA_VENCIMENTO, %1)\n"
             "  SELECT :SEQUENCIAL_TITULO_RECEBER, :PARCELA, TO_DATE(:DATA_VENCIMENTO, 'DD/MM/YYYY'),\n"
             "         TO_DATE(:DATA_VENCIMENTO, 'DD/MM/YYYY'), %1\n"
             "    FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL;\n"
             "  commit;\n"
             "END;")
      .arg(lista);
}
}  // namespace

// The dataset is borrowed: the window reads its current row through Campo and does not delete it,
// so it must outlive the window.
TF_GerarParcelasContasReceber::TF_GerarParcelasContasReceber(ui::TComponent* AOwner, db::TDataSet* titulos)
    : TF_Single_Form(AOwner, QStringLiteral("F_GerarParcelasContasReceber")), titulos_(titulos) {
  // Set here so that B_OKClick has something to call when the opener assigns no function of its
  // own.
  RegistraParcela = [](double chave) { InsereClausulaIn(33, rtl::Variant(chave)); };
  SetCaption(QStringLiteral("Gerar Parcelas Contas Receber"));
  resize(380, 280);
  B_OK = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
  B_OK->SetHint(QStringLiteral("Grava e fecha a tela"));
  B_OK->SetBounds(0, 0, 80, 40);
  B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
  B_Sair->SetBounds(80, 0, 80, 40);
  auto* p = new ui::TPanel(this, QStringLiteral("Panel1"));
  p->SetBounds(0, 44, 380, 230);
  Rotulo(p, QString(), QStringLiteral("Parcelas"), 8, 8);
  Edit1 = new ui::TEdit(p, QStringLiteral("Edit1"));
  Edit1->SetBounds(8, 24, 60, 24);
  Edit1->OnExit = [this](ui::TObject* s) { Edit1Exit(s); };
  AdrockRadioGroup1 = new ui::TRadioGroup(p, QStringLiteral("AdrockRadioGroup1"), QStringLiteral("Prazo"));
  AdrockRadioGroup1->SetItems({QStringLiteral("Fixo"), QStringLiteral("Projeção Dias")});
  AdrockRadioGroup1->SetBounds(8, 56, 180, 70);
  AdrockRadioGroup1->OnChange = [this](ui::TObject* s) { AdrockRadioGroup1Click(s); };
  Label3 = Rotulo(p, QStringLiteral("Label3"), QString(), 200, 80, 100);
  Edit2 = new ui::TEdit(p, QStringLiteral("Edit2"));
  Edit2->SetBounds(200, 76, 60, 24);
  Edit2->SetText(QStringLiteral("30"));
  Rotulo(p, QString(), QStringLiteral("Valor Parcela"), 8, 136);
  Label7 = Rotulo(p, QStringLiteral("Label7"), QString(), 150, 136, 120);
  Label5 = Rotulo(p, QStringLiteral("Label5"), QStringLiteral("Valor Total Parcela"), 8, 160);
  Label8 = Rotulo(p, QStringLiteral("Label8"), QString(), 150, 160, 120);
  Label6 = Rotulo(p, QStringLiteral("Label6"), QStringLiteral("Valor Contrato"), 8, 184);
  DBText1 = Rotulo(p, QStringLiteral("DBText1"), QString(), 150, 184, 120);
  // The three sums stand in a column of values.
  for (ui::TLabel* l : {Label7, Label8, DBText1}) l->SetAlignment(ui::taRightJustify);
}

// The global is cleared just when it points at this window, so destroying one instance leaves a
// pointer to another intact.
TF_GerarParcelasContasReceber::~TF_GerarParcelasContasReceber() {
  if (F_GerarParcelasContasReceber == this) F_GerarParcelasContasReceber = nullptr;
}

db::TField& TF_GerarParcelasContasReceber::Campo(const char* nome) const {
  return titulos_->FieldByName(QString::fromLatin1(nome));
}

// Must run before ShowModal, since it sets the visibility that ModoContrato tests. In contract
// mode the count field is left as it stands for the clerk to fill.
void TF_GerarParcelasContasReceber::PreparaModo(bool contrato) {
  Label3->SetCaption(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), Campo("DATA_VENCIMENTO_ORIGINAL").AsDateTime()));
  Label7->SetMoney(Campo("VALOR").AsFloat());
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{Label5, Label8, Label6, DBText1}) c->SetVisible(contrato);
  if (contrato) {
    DBText1->SetMoney(ValorContrato());
    AdrockRadioGroup1->SetItemIndex(0);
  } else {
    Edit1->SetText(QStringLiteral("1"));
    AdrockRadioGroup1->SetItemIndex(1);
  }
  // Called directly so that the date label and the days field match the chosen index even if
  // setting the index raised no change event.
  AdrockRadioGroup1Click(AdrockRadioGroup1);
}

bool TF_GerarParcelasContasReceber::ModoContrato() const { return Label6->Visible(); }

// The contract's amount against count × amount, in cents (so that 3 × 100,10 matches 300,30).
bool TF_GerarParcelasContasReceber::TotalConfere(int64_t parcelas) const {
  // The amount is rounded to cents before it is multiplied, so the product is exact integer
  // arithmetic. A contract that does not divide evenly is refused: 100,00 in 3 instalments of
  // 33,33 gives 10000 against 9999.
  const int64_t valor = std::llround(Campo("VALOR").AsFloat() * 100);
  return std::llround(ValorContrato() * 100) == parcelas * valor;
}

// This is an early warning for the clerk; B_OKClick repeats both checks and is what stops the
// generation. The total is written before the comparison, so the differing figure is on screen
// when the message appears.
void TF_GerarParcelasContasReceber::Edit1Exit(ui::TObject*) {
  if (Edit1->Text().trimmed().isEmpty()) {
    ui::MessageDlg(kSemQuantidade, ui::mtError, ui::mbOK);
    if (Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  Label7->SetVisible(true);
  const int64_t n = rtl::StrToInt(Edit1->Text().trimmed());
  const double total = n * Campo("VALOR").AsFloat();
  if (ModoContrato()) {
    Label8->SetMoney(total);
    if (!TotalConfere(n)) {
      ui::MessageDlg(kTotalDiferente, ui::mtError, ui::mbOK);
      if (Edit1->CanFocus()) Edit1->SetFocus();
    }
  }
}

void TF_GerarParcelasContasReceber::AdrockRadioGroup1Click(ui::TObject*) {
  const bool fixo = AdrockRadioGroup1->ItemIndex() == 0;
  Label3->SetVisible(fixo);
  Edit2->SetVisible(!fixo);
}

// The key is reset here so that a window closed without generating reports 0. v_numero_titulo is
// not reset and keeps the number of an earlier run.
void TF_GerarParcelasContasReceber::FormShow(ui::TObject* Sender) {
  TF_Single_Form::FormShow(Sender);
  v_new_sequencial = 0;
}

void TF_GerarParcelasContasReceber::B_OKClick(ui::TObject*) {
  if (ui::MessageDlg(QStringLiteral("Confirma a criação das parcelas?"), ui::mtInformation, ui::mbYesNo) != ui::mrYes)
    return;
  // The copy and the numbering query read the title from the table, not from the dataset, so edits
  // not yet saved would be missing from the instalments. The save comes before the count is
  // checked and stands even if the count is then refused.
  if (titulos_->State() == db::TDataSetState::dsInsert || titulos_->State() == db::TDataSetState::dsEdit) GravaTitulo();
  if (Edit1->Text().trimmed().isEmpty()) {
    ui::MessageDlg(kSemQuantidade, ui::mtError, ui::mbOK);
    if (Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  int64_t n = rtl::StrToInt(Edit1->Text().trimmed());
  if (ModoContrato()) {
    if (!TotalConfere(n)) {
      ui::MessageDlg(kTotalDiferente, ui::mtError, ui::mbOK);
      if (Edit1->CanFocus()) Edit1->SetFocus();
      return;
    }
    // A count of 3 leaves n = 2 new titles; a count of 1 leaves 0 and the loop does not run.
    n -= 1;   // the current title is the first instalment
  }
  const rtl::Variant chave = Campo("CHAVE").Value();
  const double empresa = Campo("CODIGO_EMPRESA").AsFloat();
  const bool projecao = AdrockRadioGroup1->ItemIndex() == 1;
  // The days are read just in projection mode; with "Fixo" the hidden field is not parsed.
  const int64_t dias = projecao ? rtl::StrToInt(Edit2->Text().trimmed()) : 0;
  // Dropping the time keeps the additions on whole days. The interval is added before each write,
  // so the first copy is already one interval after the source: 10/01 with 30 days gives 09/02,
  // then 11/03 in a common year. With "Fixo" the copies share the source's due date.
  rtl::TDateTime vencimento = rtl::DateOf(Campo("DATA_VENCIMENTO_ORIGINAL").AsDateTime());
  QString prefixo;
  double parcela = 0;
  for (int64_t i = 1; i <= n; ++i) {
    if (projecao) vencimento += static_cast<double>(dias);
    v_new_sequencial = ProximaSequencia(QStringLiteral("KOLVA_FIN.sq_titulo_receber"));
    // The source number is parsed once; later passes just count on from it. With "-" as separator,
    // "1234/2" is read as prefix "1234" and instalment "2", so the copies are numbered 3, 4 and so
    // on. An instalment part that is not an integer restarts the count at 1.
    if (i == 1) {
      db::TQuery q;
      q.SQL.SetText(kNumeracao);
      q.ParamByName(QStringLiteral("sequencial")).SetValue(chave);
      q.Open();
      prefixo = q.FieldByName(QStringLiteral("PREFIXO")).AsString();
      int64_t anterior = 0;
      parcela = rtl::TryStrToInt(q.FieldByName(QStringLiteral("PARCELA")).AsString().trimmed(), anterior) ? anterior + 1 : 1;
    } else {
      parcela += 1;
    }
    v_numero_titulo = FormataNumeroTituloReceber(empresa, prefixo, parcela, QString(), QString());
    {
      // Looks for a title with the same number, company, species, issue date and customer before
      // writing. A match ends the whole run, not just this pass, and the instalments of earlier
      // passes stay because they are committed.
      db::TQuery q;
      q.SQL.SetText(QStringLiteral(
          "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER\n"
          " WHERE numero_titulo = :numero_titulo AND codigo_empresa = :codigo_empresa\n"
          "   AND sequencial_especie_titulo = :sequencial_especie_titulo AND data_emissao = :data_emissao\n"
          "   AND codigo_cliente = :codigo_cliente"));
      q.ParamByName(QStringLiteral("numero_titulo")).SetAsString(v_numero_titulo);
      q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(Campo("CODIGO_EMPRESA").Value());
      q.ParamByName(QStringLiteral("sequencial_especie_titulo")).SetValue(Campo("SEQUENCIAL_ESPECIE_TITULO").Value());
      q.ParamByName(QStringLiteral("data_emissao")).SetValue(Campo("DATA_EMISSAO").Value());
      q.ParamByName(QStringLiteral("codigo_cliente")).SetValue(Campo("CODIGO_CLIENTE").Value());
      q.Open();
      if (q.Fields(0).AsInteger() > 0) {
        ui::MessageDlg(QStringLiteral("Operação não permitida! Já existe um título a receber com este mesmo número, "
                                      "cliente, data emissão, espécie e empresa!"),
                       ui::mtWarning, ui::mbOK);
        return;
      }
    }
    RegistraParcela(v_new_sequencial);
    try {
      db::TQuery q;
      q.SQL.SetText(BlocoInsercao());
      q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(v_new_sequencial);
      q.ParamByName(QStringLiteral("PARCELA")).SetAsString(v_numero_titulo);
      // The date travels as text, so this format must stay in step with the DD/MM/YYYY mask of the
      // block's TO_DATE.
      q.ParamByName(QStringLiteral("DATA_VENCIMENTO"))
          .SetAsString(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), vencimento));
      q.ParamByName(QStringLiteral("SEQUENCIAL")).SetValue(chave);
      q.ExecSQL();
    } catch (...) {
      // The key was drawn before the insert and now has no row behind it; 0 keeps the opener from
      // looking for it. Rethrowing ends the loop and skips the success message.
      v_new_sequencial = 0;
      throw;
    }
  }
  ui::MessageDlg(QStringLiteral("Parcelas geradas com sucesso !"), ui::mtWarning, ui::mbOK);
  if (Edit1->CanFocus()) Edit1->SetFocus();
}
