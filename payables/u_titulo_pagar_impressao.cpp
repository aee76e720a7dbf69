// The titles payable list's printing: the listing of the titles in the grid and the cheque request of
// the selected titles.
#include <QBuffer>
#include <QImage>

#include "core/f_preview.h"
#include "core/u_kolva.h"
#include "payables/u_relatorio_colunas.h"
#include "payables/u_titulo_pagar.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// Prints from the titles list in two ways. B_PrintClick previews a listing of the rows in
// Q_TituloPagar, with a report that MontaRelatorio builds once and ppRelatorio keeps; each click
// refreshes its check boxes and company, and ppRelatorioBeforePrint adds the logo and user name.
// b_solicitacaoClick builds a new cheque request from the marked grid rows, with its own query,
// and then sets PEDIDO_CHEQUE on those titles. Both walk the list's dataset with its controls
// disabled and enable them again through a local guard's destructor.
const QString kFormatoValor = QStringLiteral("##,##0.00");

using relatorio::Coluna;
using relatorio::Rotulo;

// Each entry gives the field, heading, left edge, width and whether it is a value. Columns leave a
// gap of 2 (30 + 40 ends at 70, the next starts at 72), and the last ends at 714, inside the
// 716-wide rules. Entries flagged true also get a total in the summary band.
const Coluna kColunas[] = {
    {"CODIGO_EMPRESA", "Emp.", 0, 28, false},       {"SEQUENCIAL_TITULO_PAGAR", "Chave", 30, 40, false},
    {"CODIGO_ESPECIE", "Esp.", 72, 30, false},      {"NUMERO_TITULO", "Número", 104, 80, false},
    {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido", 186, 150, false},
    {"DATA_EMISSAO", "Emissão", 338, 56, false},    {"DATA_VENCIMENTO", "Vencimento", 396, 60, false},
    {"VALOR", "Vr. Original", 458, 62, true},       {"VALOR_ABERTO", "Vr. Aberto", 522, 62, true},
    {"VALOR_ATUALIZADO", "Vr. Atualizado", 586, 66, true}, {"VALOR_PAGO", "Vr.Pago", 654, 60, true},
};

}  // namespace

// Parts whose content changes between prints get a Name here, because the other methods look them
// up with Find; renaming one means changing its lookup too.
void TF_Titulo_Pagar::MontaRelatorio() {
  ppRelatorio = std::make_unique<rpt::TReport>();
  rpt::TReport& r = *ppRelatorio;
  r.DataSet = Q_TituloPagar;
  r.Page.Orientation = rpt::TOrientation::Landscape;
  rpt::TReportBand* cab = r.PageHeaderBand();
  cab->Height = 96;
  auto* logo = cab->AddImage(0, 0, 90, 40);
  logo->Name = QStringLiteral("ppImage1");
  logo->Stretch = true;
  logo->KeepAspectRatio = true;
  auto* titulo = cab->AddLabel(QStringLiteral("Listagem de Títulos a Pagar"), 100, 0);
  titulo->Name = QStringLiteral("ppTitulo");
  titulo->SetFontSize(12);
  titulo->SetBold(true);
  const char* caixas[] = {"Abertos", "Liquidados", "Vencidos", "PagFor"};
  for (int i = 0; i < 4; ++i) {
    // The boxes stand 80 apart, at 100, 180, 260 and 340, and are named ppCheckBox1 to
    // ppCheckBox4, the order in which B_PrintClick copies the screen's boxes.
    auto* c = cab->AddCheckBox(QString::fromLatin1(caixas[i]), false, 100 + i * 80, 24);
    c->Name = QStringLiteral("ppCheckBox%1").arg(i + 1);
    c->SetFontSize(8);
  }
  auto* rotuloEmpresa = Rotulo(cab, QStringLiteral("Empresa:"), 440, 24);
  rotuloEmpresa->SetFontSize(8);
  // The company name starts 4 units after the measured width of its caption, so a change of
  // caption or font moves it along.
  auto* empresa = Rotulo(cab, QString(), 440 + rpt::TextWidth(rotuloEmpresa->Font, rotuloEmpresa->Caption) + 4, 24);
  empresa->Name = QStringLiteral("ppEmpresa");
  empresa->SetFontSize(8);
  rpt::TReportBand* det = r.DetailBand();
  det->Height = 14;
  relatorio::Colunas(cab, 78, det, kColunas, kFormatoValor);
  cab->AddShape(rpt::TShapeType::stBottomLine, 0, 92, 716, 2);
  rpt::TReportBand* soma = r.SummaryBand();
  soma->Height = 20;
  soma->AddShape(rpt::TShapeType::stTopLine, 0, 0, 716, 2);
  Rotulo(soma, QStringLiteral("Total"), 0, 4)->SetBold(true);
  // Totals reuse the left edge and width of their column, so they stay aligned with the detail
  // when kColunas changes.
  for (const Coluna& c : kColunas) {
    if (!c.valor) continue;
    auto* s = soma->Add<rpt::TRDBCalc>();
    s->DataField = QString::fromLatin1(c.campo);
    s->DisplayFormat = kFormatoValor;
    s->SetBounds(c.left, 4, c.width, 14);
    s->AutoSize = false;
    s->Alignment = rpt::TAlignment::taRightJustify;
    s->SetFontSize(7);
  }
  rpt::TReportBand* rodape = r.PageFooterBand();
  rodape->Height = 18;
  rodape->AddShape(rpt::TShapeType::stTopLine, 0, 0, 716, 2);
  Rotulo(rodape, QStringLiteral("Kolva Financeiro"), 0, 4);
  // The print date in the library's own date format.
  auto* emissao = rodape->AddSysData(rpt::TSysDataType::sdDateTime, 200, 4);
  emissao->Caption = QStringLiteral("Emissão: ");
  emissao->DisplayFormat = rtl::FormatSettings().ShortDateFormat + QStringLiteral(" h:nn:ss");
  emissao->SetFontSize(7);
  auto* pagina = rodape->AddSysData(rpt::TSysDataType::sdPageNofM, 420, 4);
  pagina->Caption = QStringLiteral("Página: ");
  pagina->SetFontSize(7);
  auto* usuario = Rotulo(rodape, QString(), 560, 4);
  usuario->Name = QStringLiteral("ppNomeUsuario");
  r.BeforePrint = [this](rpt::TReport&) { ppRelatorioBeforePrint(); };
}

void TF_Titulo_Pagar::ppRelatorioBeforePrint() {
  rpt::TReport& r = *ppRelatorio;
  auto* logo = r.Find<rpt::TRImage>(QStringLiteral("ppImage1"));
  if (!logotipoCarregado_ && logo && logo->Visible) {
    // The flag is set before the load, so a logo that fails is not tried again for this list; the
    // error is swallowed and the listing prints without it. A loaded picture stays in the kept
    // report.
    logotipoCarregado_ = true;
    try {
      if (auto img = LogotipoEmpresa()) logo->Picture = *img;
    } catch (...) {
    }
  }
  r.Find<rpt::TRLabel>(QStringLiteral("ppNomeUsuario"))->Caption = QStringLiteral("Usuário: ") + UsuarioBanco();
}

void TF_Titulo_Pagar::B_PrintClick(ui::TObject* Sender) {
  if (!ppRelatorio) MontaRelatorio();
  rpt::TReport& r = *ppRelatorio;
  const ui::TCheckBox* caixas[] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
  for (int i = 0; i < 4; ++i) r.Find<rpt::TRCheckBox>(QStringLiteral("ppCheckBox%1").arg(i + 1))->Checked = caixas[i]->Checked();
  QString empresa;
  if (Q_Empresa->Active()) {
    const rtl::Variant chave = Combo_Empresa->KeyValue();
    // The combo's key is matched against CODIGO_EMPRESA as a number. With no key chosen, or the
    // query closed, the name stays empty and clears the one left by an earlier print.
    for (Q_Empresa->First(); !Q_Empresa->Eof(); Q_Empresa->Next())
      if (!chave.isNull() && Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat() == chave.toFloat())
        empresa = Q_Empresa->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
  }
  r.Find<rpt::TRLabel>(QStringLiteral("ppEmpresa"))->Caption = empresa;
  // Any other sender only gets the report prepared, with no preview.
  if (Sender != B_Print) return;
  Q_TituloPagar->DisableControls();
  TF_Preview* preview = nullptr;
  // The destructor deletes the preview before the grid's controls come back, also when an
  // exception leaves the method. It holds preview by reference, so it sees the window created
  // later, or null if creation failed.
  struct Restaura {
    TF_Titulo_Pagar* l;
    TF_Preview*& p;
    ~Restaura() {
      delete p;
      l->Q_TituloPagar->EnableControls();
    }
  } restaura{this, preview};
  preview = ui::Create<TF_Preview>(this);
  preview->Execute(r);
}

void TF_Titulo_Pagar::b_solicitacaoClick(ui::TObject*) {
  db::TQuery& t = *Q_TituloPagar;
  if (!t.Active() || t.IsEmpty()) return;
  if (!PrintDialog1.Execute()) return;
  QStringList chaves;
  {
    t.DisableControls();
    // Runs at the end of this block, before the request is queried: the list goes back to its
    // first row, not to the row the user was on.
    struct Reabilita {
      db::TQuery& t;
      ~Reabilita() {
        t.First();
        t.EnableControls();
      }
    } reabilita{t};
    const std::vector<db::TBookmark> marcados = DBGrid1->SelectedRows();
    for (db::TBookmark b : marcados) {
      t.GotoBookmark(b);
      // The cast to an integer keeps large keys exact: as a double, QString::number would turn
      // 1234567 into 1.23457e+06. It also means that only whole numbers are joined into the SQL.
      chaves << QString::number(static_cast<long long>(t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat()));
    }
  }
  // With no row marked nothing is printed; an empty IN () would not be valid SQL.
  if (chaves.isEmpty()) return;
  const QString lista = chaves.join(QLatin1Char(','));
  db::TQuery q;
  // Late interest is the daily amount times the days since the due date: 2.50 a day, 4 days late,
  // gives 10.00. DESCONTO is a percentage, so 5 on a value of 200 gives 10.00. NVL counts missing
  // amounts as 0.
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4043*/ V.*, NVL(V.MORA_DIARIA, 0) * (TRUNC(SYSDATE) - TRUNC(V.DATA_VENCIMENTO)) VALOR_MORA,\n"
      "       NVL(V.VALOR, 0) * NVL(V.DESCONTO, 0) / 100 VALOR_DESCONTO\n"
      "  FROM KOLVA_FIN.V_TITULO_PAGAR V WHERE V.SEQUENCIAL_TITULO_PAGAR IN (") + lista + QStringLiteral(")\n"
      " ORDER BY V.SEQUENCIAL_TITULO_PAGAR"));
  q.Open();
  rpt::TReport rel;
  // The report only points at q; q is declared first and is therefore destroyed after it.
  rel.DataSet = &q;
  rpt::TReportBand* cab = rel.PageHeaderBand();
  cab->Height = 40;
  auto* titulo = cab->AddLabel(QStringLiteral("Solicitação de Cheque"), 0, 0);
  titulo->SetFontSize(12);
  titulo->SetBold(true);
  const Coluna colunas[] = {{"SEQUENCIAL_TITULO_PAGAR", "Chave", 0, 50, false},   {"NUMERO_TITULO", "Número", 52, 90, false},
                            {"DATA_VENCIMENTO", "Vencimento", 144, 64, false},    {"VALOR", "Valor", 210, 70, true},
                            {"VALOR_MORA", "Mora", 282, 60, true},                {"VALOR_DESCONTO", "Desconto", 344, 60, true},
                            {"OBSERVACAO", "Observação", 406, 300, false}};
  rpt::TReportBand* det = rel.DetailBand();
  det->Height = 14;
  relatorio::Colunas(cab, 24, det, colunas, kFormatoValor);
  rel.DeviceType = SolicitacaoDestino;
  rel.OutputFileName = SolicitacaoArquivo;
  rel.PrinterName = SolicitacaoImpressora;
  // PrintDialog1 has already asked the user, so the report shows no dialog of its own and takes
  // the number of copies from there.
  rel.ShowPrintDialog = false;
  rel.Copies = PrintDialog1.Copies;
  // Uses the same key list as the SELECT, so the titles marked are the ones asked for in the
  // request.
  auto marca = [&lista] {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("UPDATE /*PRG #4043*/ KOLVA_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 1 WHERE SEQUENCIAL_TITULO_PAGAR IN (") +
                  lista + QStringLiteral(")"));
    q.ExecSQL();
  };
  // The titles are marked as requested also when the print fails (the request may have reached the
  // printer in part); the print's error then goes on to the user. A print cancelled in its dialog
  // marks nothing.
  bool impresso = false;
  try {
    impresso = rel.Print();
  } catch (...) {
    marca();
    throw;
  }
  if (impresso) marca();
}
