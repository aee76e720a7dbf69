// The instalment window of a title payable.
#include "payables/u_gerar_parcelas_contas_pagar.h"

#include <cmath>

#include "core/f_pesquisaglobal.h"
#include "core/centavos.h"
#include "core/u_kolva.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Turns one stored payable title into a series of further ones inside the database. The free
// functions work out numbers, due dates and cost amounts without touching the window or the data.
// The window's handlers fill and show its fields from the title open in
// Editor->Lista->Q_TituloPagar, and B_OKClick reads them all, saves a pending edit of the source
// first and then inserts one copy per instalment. CopiaCustoParcela follows each insert in the
// same transaction. The results go back through v_new_sequencial and v_numero_titulo, so FormShow
// has to run before each use to reset the former.
TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar = nullptr;

namespace {

double Centavos(double v) { return ArredondaCentavos(v); }

}  // namespace

// Splits the number around its first two separators, then counts up from the running number
// between them. For "NF100-1/3" the prefix is "NF100", the running part "1" and the suffix "3", so
// the first result is "NF100-2/3". The list is empty when quantidade is zero or negative.
QStringList NumerosParcelas(const QString& numero, bool contrato, int quantidade) {
  QString f = numero;
  // Separators are searched in f, where "/" has become "-", while prefix and suffix are cut from
  // numero, so a "/" inside the suffix survives. The swap is one character for one, which keeps
  // positions equal in both strings.
  f.replace(QLatin1Char('/'), QLatin1Char('-'));
  // Positions from 1; a missing "-" counts as position 0.
  const int primeiro = static_cast<int>(f.indexOf(QLatin1Char('-'))) + 1;
  // A position counted from 1 is also the index, counted from 0, of the character after it, so
  // this search starts just past the first separator. In "NF100-1/3" primeiro is 6 and segundo is
  // 8.
  const int segundo = primeiro > 0 ? static_cast<int>(f.indexOf(QLatin1Char('-'), primeiro)) + 1 : 0;
  // s1 and s2 are the first and last positions, from 1, of the running part; both are 7 in
  // "NF100-1/3". Without a second separator s2 is -1, which marks an absent suffix and makes the
  // running part reach the end.
  const int s1 = primeiro + 1;
  const int s2 = segundo - 1;
  // s1 - 2 is the length of the text before the first separator. It is -1 without a separator and
  // 0 when the number begins with one; both give an empty prefix.
  const QString prefixo = s1 - 2 < 1 ? QString() : numero.left(s1 - 2);
  const QString sufixo = s2 > 0 ? numero.mid(s2 + 1) : QString();
  QString parte = (s2 < s1 ? f.mid(s1 - 1) : f.mid(s1 - 1, s2 - s1 + 1)).trimmed();
  // An empty running part counts as 1, so "NF100-" continues with "NF100-2", for a contract or
  // not.
  if (parte.isEmpty()) parte = QStringLiteral("1");
  bool inteiro = false;
  const long long valor = parte.toLongLong(&inteiro);
  // A running part that is not a whole number is dropped and counting restarts: "NF100-A" gives
  // "NF100-1", or "NF100-2" for a contract.
  long long n = inteiro ? valor + 1 : (contrato ? 2 : 1);
  QStringList numeros;
  for (int i = 0; i < quantidade; ++i, ++n)
    numeros << prefixo + QStringLiteral("-") + QString::number(n) + (sufixo.isEmpty() ? QString() : QStringLiteral("/") + sufixo);
  return numeros;
}

// Works on a count of months since year 0, so crossing a year needs no special case: December 2023
// plus 1 is 2024 * 12 + 0, which is January 2024. 31 January 2023 plus 1 gives 28 February, and 28
// February 2023 plus 1 gives 31 March, because the last day of a month stays the last day. The
// time of day is carried over.
rtl::TDateTime AddMonths(rtl::TDateTime data, int meses) {
  int a, m, d;
  rtl::DecodeDate(data, a, m, d);
  const bool ultimo = d == rtl::DaysInMonth(a, m);
  int total = a * 12 + (m - 1) + meses;
  const int ano = total / 12, mes = total % 12 + 1;
  const int dias = rtl::DaysInMonth(ano, mes);
  const double hora = data - std::floor(data);
  return rtl::EncodeDate(ano, mes, ultimo || d > dias ? dias : d) + hora;
}

// Gives one date per instalment, in order, with index 0 for instalment 1; B_OKClick relies on that
// when it reads vencimentos[i - 1]. A quantidade of zero gives an empty list.
std::vector<rtl::TDateTime> VencimentosParcelas(int modo, rtl::TDateTime base, int prazo, int diaFixo, int quantidade) {
  std::vector<rtl::TDateTime> datas;
  // The time of day is dropped first, so the results are whole dates in each mode.
  base = std::floor(base);
  for (int i = 1; i <= quantidade; ++i) {
    switch (modo) {
      case 0: datas.push_back(base); break;
      case 1: {
        // Each date is counted from base and not from the date before it. From 30 January 2023 the
        // series is 28 February, 30 March; adding a month to 28 February instead would give 31
        // March.
        rtl::TDateTime d = AddMonths(base, i);
        // Only the year and month of the shifted date are kept when a day is given. With day 31
        // and a base in January 2023 the dates are 28 February, 31 March, 30 April. A day outside
        // 1 to 31, such as the 0 that stands for an empty field, leaves the shifted date as it is.
        if (diaFixo >= 1 && diaFixo <= 31) {
          int a, m, dia;
          rtl::DecodeDate(d, a, m, dia);
          d = rtl::EncodeDate(a, m, std::min(diaFixo, rtl::DaysInMonth(a, m)));
        }
        datas.push_back(d);
        break;
      }
      // Takes mode 2 and also a value outside 0 to 2. With prazo 30 the instalments fall 30, 60
      // and 90 days after base.
      default: datas.push_back(base + static_cast<double>(i) * prazo); break;
    }
  }
  return datas;
}

// Keeps the number and order of the lines, which CopiaCustoParcela needs to pair amounts with
// rows. Lines of 60,00 and 40,00 for an instalment of 99,99 become 60,00 and 39,99. An empty list
// stays empty, so no line is made up to hold the value.
std::vector<double> CustosDaParcela(const std::vector<double>& linhas, double valorParcela) {
  std::vector<double> r = linhas;
  if (r.empty()) return r;
  double soma = 0;
  for (double v : linhas) soma += v;
  // Both totals are rounded to cents before they are compared; otherwise the tiny errors of
  // summing doubles could count as a difference and change the last line.
  soma = Centavos(soma);
  const double t = Centavos(valorParcela);
  if (soma > t) r.back() = Centavos(r.back() - (soma - t));
  else if (soma < t) r.back() = Centavos(r.back() + (t - soma));
  return r;
}

TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* editor)
    : TF_Single_Form(AOwner, QStringLiteral("F_GerarParcelasContasPagar")), Editor(editor) {
  SetCaption(QStringLiteral("Gerar Parcelas Contas Pagar"));
  resize(460, 360);
  B_OK = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
  B_OK->SetHint(QStringLiteral("Grava e fecha a tela"));
  B_OK->SetBounds(0, 0, 60, 40);
  B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
  B_Sair->SetBounds(62, 0, 60, 40);
  // Captions go on the window unless a parent is given; with Panel2 as the parent, x and y count
  // from the panel's corner.
  auto rotulo = [this](const QString& nome, const QString& texto, int x, int y, QWidget* pai = nullptr) {
    auto* l = new ui::TLabel(pai ? pai : this, nome, texto);
    l->SetBounds(x, y, 120, 16);
    return l;
  };
  // The three values stand in columns under their captions, right-aligned as money.
  auto valor = [this](const QString& nome, const QString& texto, int x, int y) {
    auto* l = new ui::TLabel(this, nome);
    l->SetAlignment(ui::taRightJustify);
    l->SetBounds(x, y, 110, 16);
    l->SetCaption(texto);
    return l;
  };
  rotulo(QStringLiteral("Label1"), QStringLiteral("Parcelas"), 8, 52);
  Edit1 = new ui::TEdit(this, QStringLiteral("Edit1"));
  Edit1->SetBounds(8, 68, 60, 24);
  Edit1->OnExit = [this](ui::TObject* s) { Edit1Exit(s); };
  Label4 = valor(QStringLiteral("Label4"), QStringLiteral("Valor Parcela"), 80, 52);
  Label7 = valor(QStringLiteral("Label7"), QString(), 80, 70);
  Label5 = valor(QStringLiteral("Label5"), QStringLiteral("Valor Total Parcela"), 200, 52);
  Label8 = valor(QStringLiteral("Label8"), QString(), 200, 70);
  Label6 = valor(QStringLiteral("Label6"), QStringLiteral("Valor Contrato"), 320, 52);
  DBText1 = valor(QStringLiteral("DBText1"), QString(), 320, 70);
  AdrockRadioGroup1 = new ui::TRadioGroup(this, QStringLiteral("AdrockRadioGroup1"), QStringLiteral("Vencimento"));
  // The order of the items is the mode number that AdrockRadioGroup1Click and VencimentosParcelas
  // switch on, so moving an item changes how dates are computed.
  AdrockRadioGroup1->SetItems({QStringLiteral("Data Fixa"), QStringLiteral("Dia Fixo"), QStringLiteral("Projeção Dias")});
  AdrockRadioGroup1->SetBounds(8, 100, 200, 96);
  AdrockRadioGroup1->OnChange = [this](ui::TObject* s) { AdrockRadioGroup1Click(s); };
  cxDateEdit1 = new ui::TcxDateEdit(this, QStringLiteral("cxDateEdit1"));
  cxDateEdit1->SetBounds(216, 110, 100, 24);
  rotulo(QStringLiteral("Label2"), QStringLiteral("Prazo"), 216, 140);
  Edit2 = new ui::TEdit(this, QStringLiteral("Edit2"));
  Edit2->SetBounds(216, 156, 60, 24);
  // The default is the step in days for the third mode.
  Edit2->SetText(QStringLiteral("30"));
  edtDiaFixo = new ui::TEdit(this, QStringLiteral("edtDiaFixo"));
  // Shares its place with cxDateEdit1; AdrockRadioGroup1Click shows at most one of the two.
  edtDiaFixo->SetBounds(216, 110, 40, 24);
  cxRadioGroup1 = new ui::TcxRadioGroup(this, QStringLiteral("cxRadioGroup1"), QStringLiteral("Origem"));
  // Index 1 is the forecast choice tested in cxRadioGroup1Click and B_OKClick, so this order
  // matters too.
  cxRadioGroup1->SetItems({QStringLiteral("Manter  Origem"), QStringLiteral("Previsão")});
  cxRadioGroup1->SetBounds(8, 200, 200, 70);
  cxRadioGroup1->OnChange = [this](ui::TObject* s) { cxRadioGroup1Click(s); };
  Panel2 = new ui::TPanel(this, QStringLiteral("Panel2"));
  Panel2->SetBounds(216, 200, 236, 110);
  rotulo(QStringLiteral("Label9"), QStringLiteral("Local"), 4, 4, Panel2);
  EditEmpresaLocal = new ui::TEdit(Panel2, QStringLiteral("EditEmpresaLocal"));
  EditEmpresaLocal->SetBounds(4, 20, 50, 24);
  B_Local = new ui::TSpeedButton(Panel2, QStringLiteral("B_Local"), QStringLiteral("..."));
  B_Local->SetBounds(56, 20, 24, 24);
  EditEmpresaLocal->SetLookupButton(B_Local);
  B_Local->OnClick = [this](ui::TObject* s) { B_LocalClick(s); };
  EditEmpresaLocal->OnExit = [this](ui::TObject* s) { EditEmpresaLocalExit(s); };
  Label10 = rotulo(QStringLiteral("Label10"), QString(), 84, 24, Panel2);
  rotulo(QStringLiteral("Label11"), QStringLiteral("Emissão"), 4, 52, Panel2);
  cxDateEdit2 = new ui::TcxDateEdit(Panel2, QStringLiteral("cxDateEdit2"));
  cxDateEdit2->SetBounds(4, 68, 100, 24);
}

TF_GerarParcelasContasPagar::~TF_GerarParcelasContasPagar() {
  // The global is cleared only if it points to this window, so destroying another instance does
  // not lose the current one.
  if (F_GerarParcelasContasPagar == this) F_GerarParcelasContasPagar = nullptr;
}

// Contract mode has no field of its own: it is the visibility of Label6. Showing or hiding that
// label therefore changes the count, the numbering and the last value in B_OKClick.
bool TF_GerarParcelasContasPagar::ModoContrato() const { return Label6->Visible(); }

// A typed point is turned into a comma before parsing. Text that cannot be read gives 0, and a
// fraction is cut off, not rounded: 2,7 counts as 2.
int TF_GerarParcelasContasPagar::Quantidade() const {
  return static_cast<int>(rtl::StrToFloatDef(Edit1->Text().trimmed().replace(QLatin1Char('.'), QLatin1Char(',')), 0));
}

void TF_GerarParcelasContasPagar::FormShow(ui::TObject* Sender) {
  TF_Single_Form::FormShow(Sender);
  const double n = rtl::StrToFloatDef(Edit1->Text().trimmed().replace(QLatin1Char('.'), QLatin1Char(',')), 0);
  // The contract's count is its value over the title's, to the nearest whole (100,00 / 33,34 is 3):
  // the last instalment takes what is left, more or less.
  Edit1->SetText(rtl::FormatFloat(QStringLiteral("####"), n));
  // The window is kept between uses, so the result of an earlier run has to be cleared before the
  // editor can read it again.
  v_new_sequencial = 0;
  cxRadioGroup1->SetItemIndex(0);
  // Both handlers are called directly so that visibility and proposed dates follow the title open
  // now. The origin goes back to its first item, whereas the due-date mode is only applied again,
  // not reset.
  cxRadioGroup1Click(cxRadioGroup1);
  AdrockRadioGroup1Click(AdrockRadioGroup1);
}

void TF_GerarParcelasContasPagar::Edit1Exit(ui::TObject*) {
  if (Edit1->Text().trimmed().isEmpty()) {
    // The focus moves before the message, since ui::Erro may not come back to this line.
    if (Edit1->CanFocus()) Edit1->SetFocus();
    ui::Erro(QStringLiteral("Digite a quantidade de parcelas !"));
  }
  Label4->SetVisible(true);
  if (ModoContrato()) {
    const double valor = Editor->Lista->Q_TituloPagar->FieldByName(QStringLiteral("VALOR")).AsFloat();
    const double n = Quantidade();
    // The difference is what the count times the title's value misses of the contract. For a
    // contract of 100,00 and 3 times 33,34 it is -0,02, so Label8 shows 100,02 - 0,02 = 100,00.
    const double diferenca = Editor->Lista->v_ValorContrato - n * valor;
    Label8->SetMoney(n * valor + diferenca);
  }
}

// Shows the one input that belongs to the chosen mode. Choosing the fixed date again overwrites a
// date typed before, unless the title has no original due date. B_OKClick passes the date of
// cxDateEdit1 as the base in each mode, even while the field is hidden.
void TF_GerarParcelasContasPagar::AdrockRadioGroup1Click(ui::TObject*) {
  const int modo = AdrockRadioGroup1->ItemIndex();
  cxDateEdit1->SetVisible(modo == 0);
  edtDiaFixo->SetVisible(modo == 1);
  Edit2->SetVisible(modo == 2);
  if (modo == 0) {
    // The first due date is the title's original due date (as the editor proposes it).
    const db::TField& d = Editor->Lista->Q_TituloPagar->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"));
    if (!d.IsNull()) cxDateEdit1->SetDate(std::floor(d.AsDateTime()));
  }
}

// Choosing the forecast proposes the title's own local company and issue date again, replacing
// what was typed in the panel. The exit handler is called by hand to bring the company's name up
// to date.
void TF_GerarParcelasContasPagar::cxRadioGroup1Click(ui::TObject*) {
  const bool previsao = cxRadioGroup1->ItemIndex() == 1;
  Panel2->SetVisible(previsao);
  if (!previsao) return;
  db::TDataSet& t = *Editor->Lista->Q_TituloPagar;
  EditEmpresaLocal->SetText(t.FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).AsString());
  EditEmpresaLocalExit(EditEmpresaLocal);
  const db::TField& emissao = t.FieldByName(QStringLiteral("DATA_EMISSAO"));
  if (!emissao.IsNull()) cxDateEdit2->SetDate(std::floor(emissao.AsDateTime()));
}

void TF_GerarParcelasContasPagar::B_LocalClick(ui::TObject*) {
  rtl::Variant escolhido;
  // The list offers only companies found in EMPRESAS_PERMITIDAS. A null result means nothing was
  // picked, and the field then keeps its code.
  F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG#6123*/ E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\" "
                                         "FROM KOLVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KOLVA.EMPRESAS_PERMITIDAS)"),
                          1, escolhido, pgWordSearch);
  if (escolhido.isNull()) return;
  EditEmpresaLocal->SetText(escolhido.toString());
  EditEmpresaLocalExit(EditEmpresaLocal);
}

// Shows the company name beside the code; a code that is not found blanks the name.
void TF_GerarParcelasContasPagar::EditEmpresaLocalExit(ui::TObject*) {
  const QString codigo = EditEmpresaLocal->Text().trimmed();
  if (codigo.isEmpty()) return;
  const rtl::Variant nome =
      BuscaValor(QStringLiteral("KOLVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_empresa"), QString(), rtl::Variant(codigo));
  Label10->SetCaption(nome.isNull() ? QString() : nome.toString());
}

// Reads the source's lines twice: once to collect the amounts for CustosDaParcela, then again to
// insert a row for each with its adjusted amount. It starts and commits nothing itself, so the
// lines stand or fall with the title that B_OKClick has just inserted.
void TF_GerarParcelasContasPagar::CopiaCustoParcela(double total, double novo, double origem) {
  db::TQuery existe;
  existe.SQL.SetText(QStringLiteral("SELECT /*PRG#6123*/ COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :NOVO"));
  existe.ParamByName(QStringLiteral("NOVO")).SetAsFloat(novo);
  existe.Open();
  // Cost lines already present for the new title are left alone, so the copy cannot double them.
  if (existe.Fields(0).AsInteger() > 0) return;
  // In the order of the lines' keys, so that the same line always takes the remainder.
  db::TQuery linhas;
  linhas.SQL.SetText(QStringLiteral("SELECT /*PRG#6123*/ CODIGO_OBJETO_CUSTO, VALOR, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO "
                                    "FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :ORIGEM ORDER BY ID_CUSTO_TITULO_PAGAR"));
  linhas.ParamByName(QStringLiteral("ORIGEM")).SetAsFloat(origem);
  linhas.Open();
  std::vector<double> valores;
  // A null amount is taken as 0 and still gets its entry, because copia[i] must match row i in the
  // second pass.
  for (linhas.First(); !linhas.Eof(); linhas.Next()) valores.push_back(linhas.Fields(1).IsNull() ? 0 : linhas.Fields(1).AsFloat());
  const std::vector<double> copia = CustosDaParcela(valores, total);
  db::TQuery ins;
  ins.SQL.SetText(QStringLiteral("INSERT /*PRG#6123*/ INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, "
                                 "CODIGO_OBJETO_CUSTO, VALOR, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO) VALUES (KOLVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, "
                                 ":NOVO, :OBJETO, :VALOR, :EMPENHO, :ORIGEM, :HISTORICO)"));
  size_t i = 0;
  for (linhas.First(); !linhas.Eof(); linhas.Next(), ++i) {
    ins.ParamByName(QStringLiteral("NOVO")).SetAsFloat(novo);
    ins.ParamByName(QStringLiteral("OBJETO")).SetValue(linhas.Fields(0).Value());
    ins.ParamByName(QStringLiteral("VALOR")).SetAsFloat(copia[i]);
    ins.ParamByName(QStringLiteral("EMPENHO")).SetValue(linhas.Fields(2).Value());
    ins.ParamByName(QStringLiteral("ORIGEM")).SetValue(linhas.Fields(3).Value());
    ins.ParamByName(QStringLiteral("HISTORICO")).SetValue(linhas.Fields(4).Value());
    ins.ExecSQL();
  }
}

// Runs in a fixed order: confirm, save the source, read its values, then for each instalment
// check, insert, copy costs and commit. Each instalment has its own transaction unless one is
// already open, so a stop halfway keeps those committed before it.
void TF_GerarParcelasContasPagar::B_OKClick(ui::TObject*) {
  if (Edit1->Text().trimmed().isEmpty()) {
    if (Edit1->CanFocus()) Edit1->SetFocus();
    ui::Erro(QStringLiteral("Digite a quantidade de parcelas !"));
  }
  const int n = Quantidade();
  if (ui::MessageDlg(QStringLiteral("Confirma a criação das parcelas?"), ui::mtInformation, ui::mbYesNo) != ui::mrYes) return;
  TF_Titulo_Pagar* lista = Editor->Lista;
  db::TQuery& t = *lista->Q_TituloPagar;
  // The insert below copies the source from its table row, not from the screen, so pending edits
  // have to be written first. A title with a DATA_BAIXA is not saved here.
  if (Editor->AtivaOuDesativa && t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull() &&
      (t.State() == db::TDataSetState::dsEdit || t.State() == db::TDataSetState::dsInsert)) {
    // Inside a merchandise return the title is only applied: the return commits.
    if (lista->utiliza_devolucao == 1) Editor->Gravar(t);
    else Editor->Grava();
  }
  const bool contrato = ModoContrato();
  const double v = t.FieldByName(QStringLiteral("VALOR")).AsFloat();
  // For a contract, this is what n equal instalments miss of its value; the last one takes it.
  // With 100,00, n = 3 and v = 33,34 it is -0,02.
  const double d = lista->v_ValorContrato - n * v;
  const double origem = t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
  const QString origemTitulo = t.FieldByName(QStringLiteral("ORIGEM")).AsString();
  const rtl::Variant nota = t.FieldValue(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
  const rtl::Variant empresa = t.FieldValue(QStringLiteral("CODIGO_EMPRESA"));
  const rtl::Variant especie = t.FieldValue(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"));
  const rtl::Variant fornecedor = t.FieldValue(QStringLiteral("CODIGO_FORNECEDOR"));
  const bool previsao = cxRadioGroup1->ItemIndex() == 1;
  // In a contract the source title is itself the first instalment, so a count of 3 creates two
  // titles. Otherwise n new ones are added to the source.
  const int quantidade = contrato ? n - 1 : n;
  const int modo = AdrockRadioGroup1->ItemIndex();
  // The count is held at 0 or above for the lists, since a contract with n = 0 gives -1; the loop
  // below then does not run.
  const std::vector<rtl::TDateTime> vencimentos =
      VencimentosParcelas(modo, cxDateEdit1->Date(), static_cast<int>(rtl::StrToFloatDef(Edit2->Text().trimmed(), 0)),
                          static_cast<int>(rtl::StrToFloatDef(edtDiaFixo->Text().trimmed(), 0)), std::max(quantidade, 0));
  const QStringList numeros = NumerosParcelas(t.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(), contrato, std::max(quantidade, 0));
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  // A merchandise return owns the transaction: the instalments go with its commit.
  const bool transacaoPropria = lista->utiliza_devolucao != 1 && base && !base->InTransaction();

  db::TQuery duplicado;
  duplicado.SQL.SetText(QStringLiteral("SELECT /*PRG#6123*/ COUNT(*) FROM kolva_fin.titulo_pagar WHERE numero_titulo = :numero "
                                       "AND codigo_empresa = :empresa AND sequencial_especie_titulo = :especie AND codigo_fornecedor = :fornecedor"));
  db::TQuery insere;
  // Columns and selected values pair by position, so a column added to one list needs its value at
  // the same place in the other. EMISSAO and LOCAL override the source only when they are not
  // null, through NVL. UID and USER record the database session's user as creator, not the
  // source's.
  insere.SQL.SetText(QStringLiteral(
      "INSERT /*PRG #6123*/ INTO kolva_fin.titulo_pagar (SEQUENCIAL_TITULO_PAGAR, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, "
      "ORIGEM, CODIGO_USUARIO, USUARIO_CRIACAO, DATA_EMISSAO, CODIGO_EMPRESA_LOCAL, CODIGO_EMPENHO, CODIGO_FORNECEDOR, MULTA, MORA_DIARIA, "
      "DESCONTO, TIPO_DESCONTO, DATA_DESCONTO, SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, "
      "NUMERO_TITULO_BANCO, CODIGO_OBJETO_CUSTO, CODIGO_BANCO, DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA, JUROS_MULTA, JUROS_MORA, "
      "ID_CONTRATO, VALOR_JUROS, OBSERVACAO, MODALIDADE_PAGAMENTO, CAMPO_LIVRE, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, "
      "CODIGO_BANCO_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, TIPO_DOCUMENTO, FINALIDADE_DOC, TIPO_CONTA, "
      "INSTRUCAO, CARTEIRA, FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA, NOSSO_NUMERO) "
      "SELECT :NOVO, :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, :ORIGEM, UID, USER, NVL(:EMISSAO, T.DATA_EMISSAO), "
      "NVL(:LOCAL, T.CODIGO_EMPRESA_LOCAL), T.CODIGO_EMPENHO, T.CODIGO_FORNECEDOR, T.MULTA, T.MORA_DIARIA, T.DESCONTO, T.TIPO_DESCONTO, "
      "T.DATA_DESCONTO, T.SEQUENCIAL_ESPECIE_TITULO, T.ABATIMENTO, T.DESPESAS, T.CODIGO_EMPRESA, T.CODIGO_INDICE, T.NUMERO_TITULO_BANCO, "
      "T.CODIGO_OBJETO_CUSTO, T.CODIGO_BANCO, T.DESCONTO_DIARIO, T.SEQUENCIAL_NOTA_ENTRADA, T.JUROS_MULTA, T.JUROS_MORA, T.ID_CONTRATO, "
      "T.VALOR_JUROS, T.OBSERVACAO, T.MODALIDADE_PAGAMENTO, T.CAMPO_LIVRE, T.CODIGO_AGENCIA_FORNECEDOR, T.DIGITO_AGENCIA_FORNECEDOR, "
      "T.CODIGO_BANCO_FORNECEDOR, T.CONTA_CORRENTE_FORNECEDOR, T.DIGITO_CONTA_FORNECEDOR, T.TIPO_DOCUMENTO, T.FINALIDADE_DOC, T.TIPO_CONTA, "
      "T.INSTRUCAO, T.CARTEIRA, T.FATOR_VENCIMENTO, T.DIGITO_CODIGO_BARRA, T.NOSSO_NUMERO "
      "FROM kolva_fin.titulo_pagar T WHERE T.SEQUENCIAL_TITULO_PAGAR = :FONTE"));

  for (int i = 1; i <= quantidade; ++i) {
    const rtl::TDateTime vencimento = vencimentos[i - 1];
    const QString origemParcela = previsao ? QStringLiteral("P") : origemTitulo;
    Editor->Verifica_Rateio();
    // The panel's company and issue date are used, and required, only for a forecast.
    const bool comPainel = previsao && Panel2->Visible();
    if (comPainel) {
      if (EditEmpresaLocal->Text().trimmed().isEmpty()) ui::Erro(QStringLiteral("É necessário informar a Empresa Local!  "));
      if (cxDateEdit2->Text().trimmed().isEmpty() || cxDateEdit2->Date() == 0) ui::Erro(QStringLiteral("É necessário informar data de Emissão!  "));
    }
    // Instalments take the title's value; only the last one can differ, and a forecast keeps v
    // throughout.
    double valor = v;
    if (!previsao) {
      // The last instalment of a title tied to an entry note takes what the note's other titles
      // leave. The sum includes the source and the copies made so far, since they carry the same
      // SEQUENCIAL_NOTA_ENTRADA; it must therefore run after they are stored. With a note of
      // 100,00, a source of 33,33 and one copy of 33,33, the last is 33,34. A remainder of zero or
      // less is ignored and v stays.
      if (!contrato && i == n && !nota.isNull()) {
        db::TQuery resto;
        resto.SQL.SetText(QStringLiteral("SELECT /*PRG#6123*/ N.VALOR_TOTAL - NVL((SELECT SUM(T.VALOR) FROM KOLVA_FIN.TITULO_PAGAR T "
                                         "WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0) FROM KOLVA_MAT.NOTA_ENTRADA N "
                                         "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA"));
        resto.ParamByName(QStringLiteral("NOTA")).SetValue(nota);
        resto.Open();
        if (!resto.IsEmpty() && !resto.Fields(0).IsNull() && resto.Fields(0).AsFloat() > 0) {
          valor = resto.Fields(0).AsFloat();
          Label7->SetMoney(valor);
        }
      } else if (contrato && i == n - 1) {
        // The loop ends at n - 1 for a contract, so this is its last instalment: 33,34 - 0,02 =
        // 33,32, and with the source 33,34 + 33,34 + 33,32 = 100,00.
        valor = Centavos(v + d);
      }
    }
    const QString numero = numeros[i - 1];
    // Set before the duplicate check, so after a refusal it holds the refused number while
    // v_new_sequencial still names the last stored instalment.
    v_numero_titulo = numero;
    duplicado.Close();
    duplicado.ParamByName(QStringLiteral("numero")).SetAsString(numero);
    duplicado.ParamByName(QStringLiteral("empresa")).SetValue(empresa);
    duplicado.ParamByName(QStringLiteral("especie")).SetValue(especie);
    duplicado.ParamByName(QStringLiteral("fornecedor")).SetValue(fornecedor);
    duplicado.Open();
    // Checked before a key is drawn or a transaction started, so leaving here has nothing to undo
    // for this instalment. The run ends without the success message.
    if (duplicado.Fields(0).AsInteger() > 0) {
      ui::MessageDlg(QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!"),
                     ui::mtWarning, ui::mbOK);
      return;
    }
    // Drawn from the sequence beforehand because the title and its cost lines both need the key. A
    // rollback does not give the value back, so keys may have gaps.
    const double novo = ProximaSequencia(QStringLiteral("kolva_fin.sq_titulo_pagar"));
    if (transacaoPropria) base->StartTransaction();
    try {
      insere.ParamByName(QStringLiteral("NOVO")).SetAsFloat(novo);
      insere.ParamByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(vencimento);
      insere.ParamByName(QStringLiteral("VALOR")).SetAsFloat(valor);
      insere.ParamByName(QStringLiteral("NUMERO")).SetAsString(numero);
      insere.ParamByName(QStringLiteral("ORIGEM")).SetAsString(origemParcela);
      if (comPainel) {
        insere.ParamByName(QStringLiteral("EMISSAO")).SetAsDateTime(std::floor(cxDateEdit2->Date()));
        insere.ParamByName(QStringLiteral("LOCAL")).SetAsFloat(rtl::StrToFloat(EditEmpresaLocal->Text().trimmed()));
      } else {
        // Nulls make NVL keep the source's issue date and local company.
        insere.ParamByName(QStringLiteral("EMISSAO")).SetValue(rtl::Variant());
        insere.ParamByName(QStringLiteral("LOCAL")).SetValue(rtl::Variant());
      }
      insere.ParamByName(QStringLiteral("FONTE")).SetAsFloat(origem);
      insere.ExecSQL();
      // Receives the final value, not v, so that the cost lines add up to the adjusted last
      // instalment as well.
      CopiaCustoParcela(valor, novo, origem);
      if (transacaoPropria) base->Commit();
    } catch (...) {
      // Only a transaction started here is rolled back, and only while still open. The error is
      // passed on in either case, which ends the run and lets the owner of an outer transaction
      // decide.
      if (transacaoPropria && base->InTransaction()) base->Rollback();
      throw;
    }
    // Kept only once the instalment and its costs are stored.
    v_new_sequencial = novo;
  }
  ui::MessageDlg(QStringLiteral("Parcelas geradas com sucesso !"), ui::mtInformation, ui::mbOK);
  if (Edit1->CanFocus()) Edit1->SetFocus();
}
