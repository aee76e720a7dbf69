// The titles receivable list's bulk actions: the selection column "Gerar", the bulk slip run, the
// ".csv" export, re-opening a settled title and the report of one title (on screen or stored as the
// title's PDF attachment).
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <memory>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/report/report.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// A field of the export: quoted when it holds a comma, a quote or a line break.
QString Csv(const QString& texto) {
  // Text with none of the four characters goes out unchanged, so plain codes and dates carry no
  // quotes.
  if (!texto.contains(QLatin1Char(',')) && !texto.contains(QLatin1Char('"')) && !texto.contains(QLatin1Char('\n')) &&
      !texto.contains(QLatin1Char('\r')))
    return texto;
  QString t = texto;
  // Inner quotes are doubled before the outer pair is added; the other way round the enclosing
  // quotes would be doubled too. For example a"b becomes "a""b".
  t.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

// Writes an amount with two decimals and a dot, whatever decimal separator FormatFloat uses. The
// format has no thousands separator, so the one comma that can appear is the decimal one: 1234,5
// gives 1234.50. A comma left here would split the amount over two columns of the export.
QString Ponto(double v) {
  QString t = rtl::FormatFloat(QStringLiteral("0.00"), v);
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return t;
}

}  // namespace

void TF_Titulo_Receber_Novo::CriaAcoes() {
  // The selection and slip buttons at the right of the bar, each as wide as its caption; the panel
  // keeps room for the reopening button, which shows only for some titles.
  pnlAcoes = new ui::TPanel(Panel_ToolBar, QStringLiteral("pnlAcoes"));
  // The width given here is provisional; it is replaced below once the captions have been
  // measured.
  pnlAcoes->SetBounds(450, 0, 640, 42);
  pnlAcoes->SetAlign(ui::alRight);
  auto* linha = new QHBoxLayout(pnlAcoes);
  linha->setContentsMargins(2, 2, 2, 2);
  linha->setSpacing(2);
  // Starts at 4 for the left and right margins of 2 each. Every button then adds its minimum width
  // plus 2 for the spacing.
  int largura = 4;
  auto botao = [&](const char* nome, const char* texto) {
    auto* b = new ui::TSpeedButton(pnlAcoes, QString::fromLatin1(nome), QString::fromUtf8(texto));
    // The ampersand marks the shortcut key and is not drawn, so it is left out of the measurement.
    // A caption 100 pixels wide gives a button of 116 and adds 118 to the panel; a short caption
    // still gets 64.
    b->setMinimumWidth(std::max(64, b->fontMetrics().horizontalAdvance(QString::fromUtf8(texto).remove(QLatin1Char('&'))) + 16));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    linha->addWidget(b);
    largura += b->minimumWidth() + 2;
    return b;
  };
  b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos");
  b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos");
  b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção");
  b_Boleto = botao("b_Boleto", "&Boleto");
  b_exportar = botao("b_exportar", "E&xportar");
  b_reabertura = botao("b_reabertura", "&Reabertura");
  // The stretch takes up the room of the hidden button, so the visible ones stay packed to the
  // left at their own widths.
  linha->addStretch();
  pnlAcoes->SetWidth(largura);
  b_reabertura->SetVisible(false);
  b_reabertura->SetEnabled(false);
  // Both selection buttons share MarcaTodos, where 1 ticks and 0 clears. These are the same values
  // that ContaMarcados later compares as text.
  b_SelecionarTodos->OnClick = [this](ui::TObject*) { MarcaTodos(1); };
  b_DesmarcarTodos->OnClick = [this](ui::TObject*) { MarcaTodos(0); };
  b_InverterSelecao->OnClick = [this](ui::TObject*) { InverteMarcacao(); };
  b_Boleto->OnClick = [this](ui::TObject* s) { b_BoletoClick(s); };
  b_exportar->OnClick = [this](ui::TObject* s) { b_exportarClick(s); };
  b_reabertura->OnClick = [this](ui::TObject* s) { b_reaberturaClick(s); };
  // The menu entry runs the same handler as the button, so a change to the export reaches both.
  Exportar1 = PopupMenu1->Add(QStringLiteral("Exportar1"), QStringLiteral("Exportar"), 0,
                              [this](ui::TObject* s) { b_exportarClick(s); });
  OpenDialog1.Title = QStringLiteral("Exportar");
  OpenDialog1.Filter = QStringLiteral("Arquivos CSV (*.csv)|*.csv");

  // The selection column: only "Gerar" takes a click.
  grd_TituloReceber->SetReadOnly(false);
  // Making the grid editable would open all its columns to typing, so the existing ones are locked
  // one by one. The tick column has to be added after that loop, or it would be locked as well.
  grd_TituloReceber->Options.dgEditing = true;
  for (int i = 0; i < grd_TituloReceber->Columns().Count(); ++i) grd_TituloReceber->Columns()[i]->ReadOnly = true;
  ui::TColumn* gerar = grd_TituloReceber->Columns().Add(QStringLiteral("check"), QStringLiteral("Gerar"), 45);
  gerar->CheckBox = true;
  gerar->Sortable = false;
  // Posts the tick as soon as it is clicked, so the row does not stay in edit mode. A click that
  // did not put the query into edit state has nothing to post.
  grd_TituloReceber->OnCheckClick = [this](ui::TColumn*) {
    db::TQuery& q = *Q_Titulo_Receber;
    if (q.State() != db::TDataSetState::dsEdit) return;
    // The flag is up just while Post runs and marks it as a selection change. The guard lowers it
    // even when Post throws; left up, it would make a later real edit look like a tick.
    vSelecao = true;
    struct Volta {
      bool& v;
      ~Volta() { v = false; }
    } volta{vSelecao};
    q.Post();
  };

  // The report of one title.
  Q_RelatorioTituloReceber = Make<db::TQuery>();
  Q_RelatorioTituloReceber->Name = QStringLiteral("Q_RelatorioTituloReceber");
  // The outer joins keep the title on the report even when a lookup row is missing, and each
  // DECODE leaves an optional line blank instead of printing a lone dash. For a title in another
  // currency the updated value is the open balance times the index at :HOJE: value 100, received
  // 30 and index 5 give 350. The last column builds the file name used by GeraRelatorio, from the
  // key and the server's clock.
  Q_RelatorioTituloReceber->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4049*/ T.SEQUENCIAL_TITULO_RECEBER chave, T.NUMERO_TITULO,\n"
      "       '(' || LPAD(T.CODIGO_EMPRESA_LOCAL, 2, '0') || ') ' || EL.RAZAO_SOCIAL razao_social_empresa_origem,\n"
      "       '(' || LPAD(T.CODIGO_EMPRESA, 2, '0') || ') ' || EM.RAZAO_SOCIAL razao_social_empresa,\n"
      "       ET.CODIGO_ESPECIE || ' - ' || ET.DESCRICAO descricao_especie_titulo,\n"
      "       T.CODIGO_CLIENTE || ' - ' || C.RAZAO_SOCIAL razao_social_cliente,\n"
      "       DECODE(T.CODIGO_CLIENTE_EMITENTE, NULL, NULL, T.CODIGO_CLIENTE_EMITENTE || ' - ' || CE.RAZAO_SOCIAL) razao_social_emitente,\n"
      "       DECODE(T.CODIGO_REPRESENTANTE, NULL, NULL, T.CODIGO_REPRESENTANTE || ' - ' || R.RAZAO_SOCIAL) razao_social_representante,\n"
      "       DECODE(T.CODIGO_EMPENHO, NULL, NULL, T.CODIGO_EMPENHO || ' - ' || EP.DESCRICAO) descricao_empenho,\n"
      "       DECODE(T.CODIGO_BANCO, NULL, NULL, T.CODIGO_BANCO || ' - ' || B.NOME) nome_banco,\n"
      "       DECODE(CC.NUMERO_CONTA, NULL, NULL, CC.NUMERO_CONTA || ' - ' || CC.NOME) nome_conta_corrente,\n"
      "       T.DATA_EMISSAO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO, I.DESCRICAO descricao_indice, T.VALOR, T.MULTA,\n"
      "       T.MORA_DIARIA, T.DESCONTO, T.DATA_DESCONTO, I.CIFRA cifra_moeda_nacional, T.ABATIMENTO,\n"
      "       CASE WHEN T.CODIGO_INDICE <> (SELECT K.MOEDA_NACIONAL FROM KOLVA.CONFIG_KOLVA K)\n"
      "            THEN (T.VALOR - ROUND(NVL(KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE), 0), 2))\n"
      "                 * KOLVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE)\n"
      "            ELSE KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER) END valor_atualizado,\n"
      "       T.USUARIO_CRIACAO || ' ' || TO_CHAR(T.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') criacao, T.OBSERVACAO,\n"
      "       'TR'||T.sequencial_titulo_receber||'_'||to_char(sysdate, 'ddmmyyyy_hh24miss') arquivo\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIS.EMPRESA EL, KOLVA_FIS.EMPRESA EM, KOLVA_FIN.ESPECIE_TITULO ET,\n"
      "       KOLVA_FIN.CLIENTE C, KOLVA_FIN.CLIENTE CE, KOLVA_FIN.REPRESENTANTE R, KOLVA_GER.EMPENHO EP, KOLVA_FIN.BANCO B,\n"
      "       KOLVA_FIN.CONTA_CORRENTE CC, KOLVA_FIN.INDICE I\n"
      " WHERE EL.CODIGO_EMPRESA(+) = T.CODIGO_EMPRESA_LOCAL AND EM.CODIGO_EMPRESA(+) = T.CODIGO_EMPRESA\n"
      "   AND ET.SEQUENCIAL_ESPECIE_TITULO(+) = T.SEQUENCIAL_ESPECIE_TITULO AND C.CODIGO_CLIENTE(+) = T.CODIGO_CLIENTE\n"
      "   AND CE.CODIGO_CLIENTE(+) = T.CODIGO_CLIENTE_EMITENTE AND R.CODIGO_REPRESENTANTE(+) = T.CODIGO_REPRESENTANTE\n"
      "   AND EP.CODIGO_EMPENHO(+) = T.CODIGO_EMPENHO AND B.CODIGO_BANCO(+) = T.CODIGO_BANCO\n"
      "   AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = T.SEQUENCIAL_CONTA_CORRENTE AND I.CODIGO_INDICE(+) = T.CODIGO_INDICE\n"
      "   AND T.SEQUENCIAL_TITULO_RECEBER = :CHAVE"));
  ppReport_Ocorrencia = std::make_unique<rpt::TReport>();
  rpt::TReport& r = *ppReport_Ocorrencia;
  r.Name = QStringLiteral("ppReport_Ocorrencia");
  r.Title = QStringLiteral("Título a Receber Manual");
  // The report reads its rows from this query, so GeraRelatorio must open the query before it
  // previews or exports.
  r.DataSet = Q_RelatorioTituloReceber;
  r.Page.PaperSize = rpt::TPaperSize::Letter;
  // 6.35 mm is a quarter of an inch, on all four sides.
  r.Page.LeftMarginMm = r.Page.RightMarginMm = r.Page.TopMarginMm = r.Page.BottomMarginMm = 6.35;
  rpt::TReportBand* h = r.PageHeaderBand();
  h->Height = 60;
  // The image starts empty. GeraRelatorio looks it up by this name and loads the logo into it, so
  // the name must stay the same in both places.
  h->AddImage(0, 0, 90, 45)->Name = QStringLiteral("ppImage1");
  auto* titulo = h->AddLabel(QStringLiteral("Título a Receber Manual"), 220, 10);
  titulo->SetFontSize(14);
  titulo->SetBold(true);
  rpt::TReportBand* d = r.DetailBand();
  // Each entry becomes one caption and value line of the detail band, in this order. The query
  // returns a single title, so the band prints once and works as a form. A new entry needs a
  // column of the same name in the query above.
  const struct {
    const char* rotulo;
    const char* campo;
  } linhas[] = {{"Local", "razao_social_empresa_origem"}, {"Chave", "chave"}, {"Número", "numero_titulo"},
                {"Empresa", "razao_social_empresa"}, {"Espécie", "descricao_especie_titulo"}, {"Cliente", "razao_social_cliente"},
                {"Emitente", "razao_social_emitente"}, {"Agente", "razao_social_representante"},
                {"Conta Contábil", "descricao_empenho"}, {"Banco", "nome_banco"}, {"Conta Corrente", "nome_conta_corrente"},
                {"Movimento", "data_emissao"}, {"Vencimento Original", "data_vencimento_original"},
                {"Vencimento", "data_vencimento"}, {"Moeda", "descricao_indice"}, {"Valor", "valor"}, {"Multa", "multa"},
                {"Mora Diária", "mora_diaria"}, {"Desconto", "desconto"}, {"Abatimento", "abatimento"},
                {"Valor Atualizado", "valor_atualizado"}, {"Criação", "criacao"}, {"Observação", "observacao"}};
  double y = 4;
  for (const auto& l : linhas) {
    d->AddLabel(QString::fromUtf8(l.rotulo) + QStringLiteral(":"), 0, y)->SetBold(true);
    auto* t = d->AddDBText(QString::fromLatin1(l.campo), 130, y, 420);
    // The width stays fixed at 420 instead of following the text, so a long value cannot run past
    // its column.
    t->AutoSize = false;
    const QString campo = QString::fromLatin1(l.campo);
    // Amounts are recognised by their exact lower-case name in the table above. A new amount line
    // must be added to this test too, or it prints without the two decimals.
    if (campo == QStringLiteral("valor") || campo == QStringLiteral("multa") || campo == QStringLiteral("desconto") ||
        campo == QStringLiteral("abatimento") || campo == QStringLiteral("valor_atualizado") || campo == QStringLiteral("mora_diaria"))
      t->DisplayFormat = QStringLiteral("##,##0.00");
    // The discount's limit date has no line of its own; it is placed on the discount's line,
    // further to the right.
    if (campo == QStringLiteral("desconto")) d->AddDBText(QStringLiteral("data_desconto"), 250, y, 120)->AutoSize = false;
    y += 18;
  }
  // The height follows from the table: 23 lines of 18 from a start of 4 end at 418, and the lower
  // margin makes 422. Adding an entry enlarges the band by itself.
  d->Height = y + 4;
  rpt::TReportBand* rod = r.PageFooterBand();
  rod->Height = 22;
  // Created without text; GeraRelatorio finds it by name and writes the current user before each
  // output.
  rod->AddLabel(QString(), 0, 2)->Name = QStringLiteral("lblUsuarioRelatorio");
}

// ---- Selection ----

void TF_Titulo_Receber_Novo::Marca(int valor) {
  // Sets the tick of the current row and posts it. A row in browse state that already has the
  // value is left alone, which saves a needless post when a whole list is marked.
  db::TQuery& q = *Q_Titulo_Receber;
  if (q.State() == db::TDataSetState::dsBrowse && q.FieldByName(QStringLiteral("check")).AsInteger() == valor) return;
  // Edit is called from browse state only; a row already being edited goes on as it is, and its
  // pending changes are posted with the tick.
  if (q.State() == db::TDataSetState::dsBrowse) q.Edit();
  q.FieldByName(QStringLiteral("check")).SetAsInteger(valor);
  // Same protocol as in the grid's click handler: flag up, post, and flag down on every way out.
  vSelecao = true;
  struct Volta {
    bool& v;
    ~Volta() { v = false; }
  } volta{vSelecao};
  q.Post();
}

// Walks the fetched list and leaves the cursor at its end. Marca works on the current row and
// posts it before Next moves on.
void TF_Titulo_Receber_Novo::MarcaTodos(int valor) {
  db::TQuery& q = *Q_Titulo_Receber;
  if (!q.Active()) return;
  for (q.First(); !q.Eof(); q.Next()) Marca(valor);
}

// Any value other than 0 counts as ticked and becomes 0, and 0 becomes 1. The column therefore
// ends up holding just 0 or 1, which the counting methods rely on.
void TF_Titulo_Receber_Novo::InverteMarcacao() {
  db::TQuery& q = *Q_Titulo_Receber;
  if (!q.Active()) return;
  for (q.First(); !q.Eof(); q.Next()) Marca(q.FieldByName(QStringLiteral("check")).AsInteger() != 0 ? 0 : 1);
}

// Counts by row number through ValueAt instead of moving the cursor, so the grid's current row
// does not change. Rows are numbered from 1, and each comparison adds 1 or 0. A closed query
// counts as nothing selected.
int TF_Titulo_Receber_Novo::ContaMarcados() {
  db::TQuery& q = *Q_Titulo_Receber;
  if (!q.Active()) return 0;
  const int c = q.FieldByName(QStringLiteral("check")).Index();
  int n = 0;
  for (int i = 1; i <= q.RecordCount(); ++i) n += q.ValueAt(i, c).toString() == QStringLiteral("1");
  return n;
}

// Counts the ticked titles that have no slip yet, in the same way as ContaMarcados. With three
// ticked titles that have 0, 2 and 0 slips the result is 2; the remaining one belongs to the
// reprint loop of b_BoletoClick.
int TF_Titulo_Receber_Novo::ContaBoletosNovos() {
  db::TQuery& q = *Q_Titulo_Receber;
  if (!q.Active()) return 0;
  const int c = q.FieldByName(QStringLiteral("check")).Index();
  const int b = q.FieldByName(QStringLiteral("QTDE_BOLETOS")).Index();
  int n = 0;
  for (int i = 1; i <= q.RecordCount(); ++i)
    n += q.ValueAt(i, c).toString() == QStringLiteral("1") && q.ValueAt(i, b).toString() == QStringLiteral("0");
  return n;
}

// ---- Bulk slips ----

void TF_Titulo_Receber_Novo::b_BoletoClick(ui::TObject*) {
  // Counted before anything is asked or changed, so an empty selection ends with a warning and
  // leaves the list untouched.
  const int n = ContaMarcados();
  if (n == 0) {
    ui::MessageDlg(QStringLiteral("Nenhum título foi selecionado."), ui::mtWarning, ui::mbOK);
    return;
  }
  // One suffix turns the whole question into the plural: 1 title gives "do boleto do Título
  // selecionado", 3 give "dos boletos dos Títulos selecionados".
  const QString s = n >= 2 ? QStringLiteral("s") : QString();
  if (ui::MessageDlg(QStringLiteral("Confirma a geração do") + s + QStringLiteral(" boleto") + s + QStringLiteral(" do") + s +
                         QStringLiteral(" Título") + s + QStringLiteral(" selecionado") + s + QStringLiteral("?"),
                     ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return;
  // Runs before the pointer to the title window is read, because the rest of the method works with
  // the copy taken on the next line.
  Feita();
  TF_Titulo_Receber_Novo_Detalhe* w = F_Titulo_Receber_Novo_Detalhe;
  db::TQuery& q = *Q_Titulo_Receber;
  // Whatever happens the run flag goes, the list is read again and its controls come back.
  struct Volta {
    // Errors while the list is read again are swallowed, since an exception leaving a destructor
    // during unwinding would end the program. EnableControls stands outside the try block so that
    // it runs even then, and it balances the DisableControls below.
    TF_Titulo_Receber_Novo* l;
    TF_Titulo_Receber_Novo_Detalhe* w;
    ~Volta() {
      if (w) w->ImpressaoBoletoPelaTelaTituloReceber = false;
      try {
        l->Q_Titulo_Receber->Close();
        l->Q_Titulo_Receber->Open();
      } catch (...) {
      }
      l->Q_Titulo_Receber->EnableControls();
    }
  } volta{this, w};
  q.DisableControls();
  // Taken before any slip is issued and kept in a member. The loop below also uses it to tell the
  // slip window whether this run had new slips.
  BoletosNovos = ContaBoletosNovos();
  bool erroHomologacao = false;
  if (w) {
    // Both flags belong to the window and may still be set from an earlier run. Left up, the first
    // one would skip the slip window for the first title.
    w->vMostrouTelaImpressaoBoleto = false;
    w->vErroHomologacao = false;
  }
  // New slips: the title window walks the ticked titles without a slip.
  if (BoletosNovos > 0 && w) {
    // The flag goes up before FormShow and the click, so both already run in bulk mode. FormShow
    // is called as a plain method, with no ShowModal, to prepare the window for the button.
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    w->FormShow(this);
    // Cleared again after FormShow, so the value read two lines down comes from the slip run
    // alone.
    w->vErroHomologacao = false;
    w->btnNovoBoleto->Click();
    erroHomologacao = w->vErroHomologacao;
    w->ImpressaoBoletoPelaTelaTituloReceber = false;
  }
  // Existing slips: shown or printed again.
  auto f = [&](const char* nome) -> db::TField& { return q.FieldByName(QString::fromLatin1(nome)); };
  // Starts again from the first row, since the counting and the new-slip run say nothing about
  // where the cursor is.
  for (q.First(); !q.Eof(); q.Next()) {
    // Ticked titles with no slip were the business of the run above; here just those that had one
    // are handled.
    if (f("check").AsString() != QStringLiteral("1") || f("QTDE_BOLETOS").AsString() == QStringLiteral("0")) continue;
    const double chave = f("CHAVE").AsFloat();
    if (w) w->ImpressaoBoletoPelaTelaTituloReceber = true;
    try {
      // Removes the messages stored for this title before it is checked again, so an old complaint
      // does not stand beside the result of this run.
      db::TQuery del;
      del.SQL.SetText(QStringLiteral("DELETE /*PRG #4049*/ FROM KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = :t"));
      del.ParamByName(QStringLiteral("t")).SetAsFloat(chave);
      del.ExecSQL();
      // The order decides which message a title gets: the wrong kind of charge first, then settled
      // titles. With three valid titles the first opens the slip window, and once that has been
      // shown the other two go straight to ImprimeBoletoGerado, so the user answers the window
      // once.
      if (f("TIPO_COBRANCA").AsString() != QStringLiteral("CO")) {
        InsereInconsistencia(QStringLiteral("Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!"), chave);
      } else if (!Vazio(f("DATA_BAIXA"))) {
        InsereInconsistencia(QStringLiteral("Não é permitido gerar boleto de títulos liquidados!"), chave);
      } else if (w && w->vMostrouTelaImpressaoBoleto) {
        ServicosCobranca().ImprimeBoletoGerado(this, f("CODIGO_EMPRESA").AsFloat(), chave, ImprimeVisualiza == QStringLiteral("V"), true);
      } else if (std::unique_ptr<TJanelaBoletoTitulo> dialogo = ServicosCobranca().CriaJanelaBoleto(this)) {
        // The window must know the mode and the title before its controls are set up and it is
        // shown. It is destroyed at the end of this branch, after the modal call has returned.
        dialogo->setImpressaoBoletoPelaTelaTituloReceber(true);
        dialogo->setSequencialTitulo(chave);
        dialogo->HabilitaDesabilitaComponentes(BoletosNovos > 0);
        dialogo->MostraModal();
        if (w) w->vMostrouTelaImpressaoBoleto = true;
      }
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
      // A failure is stored against its own title and does not stop the others. The library's
      // exceptions carry their text as a QString; any other text is decoded as UTF-8.
      const auto* re = dynamic_cast<const rtl::Exception*>(&e);
      InsereInconsistencia(re ? re->message() : QString::fromUtf8(e.what()), chave);
    }
    if (w) {
      // Collected over all titles, because the window's own flag may be overwritten while a later
      // title is processed.
      erroHomologacao = erroHomologacao || w->vErroHomologacao;
      w->ImpressaoBoletoPelaTelaTituloReceber = false;
    }
  }
  // The collected result is handed back to the window, and the divergence report is printed once
  // for the whole run, before the guard reads the list again.
  if (w) w->vErroHomologacao = erroHomologacao;
  if (erroHomologacao) ServicosCobranca().ImprimeDivergenciasHomologacao();
}

// ---- Export ----

QStringList TF_Titulo_Receber_Novo::LinhasExportacao() {
  QStringList linhas;
  // The 15 captions must stay in step with the fields written in the loop below: ten from the list
  // of names, then five added one by one.
  linhas << QStringLiteral("Empresa ,Chave ,Espécie ,Titulo ,Descrição ,Cliente ,Empenho ,Emissão ,Vencimento ,Vencimento Original ,"
                           "Valor ,Data Baixa ,Valor Baixa ,Tipo Baixa, Espécie Cobrança ");
  db::TQuery& q = *Q_Titulo_Receber;
  auto f = [&](const char* n) { return Csv(q.FieldByName(QString::fromLatin1(n)).AsString()); };
  // The export walks the same query that the grid shows. The position is saved first and restored
  // by the guard before the controls come back, so the user sees no scrolling. A bookmark that is
  // no longer valid is skipped.
  const db::TBookmark marca = q.GetBookmark();
  q.DisableControls();
  struct Volta {
    db::TQuery& q;
    db::TBookmark b;
    ~Volta() {
      if (b && q.BookmarkValid(b)) q.GotoBookmark(b);
      q.EnableControls();
    }
  } volta{q, marca};
  // Every row of the list is exported, ticked or not.
  for (q.First(); !q.Eof(); q.Next()) {
    QString l;
    for (const char* c : {"codigo_empresa", "CHAVE", "codigo_especie", "numero_titulo", "descricao_titulo", "codigo_cliente",
                          "codigo_empenho", "data_emissao", "data_vencimento", "data_vencimento_original"})
      l += f(c) + QStringLiteral(",");
    // Amounts skip Csv because Ponto leaves no comma in them. Csv would quote an amount written
    // with a decimal comma, and it would then reach a reader as text.
    l += Ponto(q.FieldByName(QStringLiteral("valor")).AsFloat()) + QStringLiteral(",");
    l += f("data_baixa") + QStringLiteral(",");
    l += Ponto(q.FieldByName(QStringLiteral("valor_recebido")).AsFloat()) + QStringLiteral(",");
    l += f("codigo_tipo_baixa") + QStringLiteral(", ");
    l += f("descricao_especie_cobranca");
    linhas << l;
  }
  return linhas;
}

void TF_Titulo_Receber_Novo::b_exportarClick(ui::TObject*) {
  // Closing the dialog without a choice ends quietly. The file name and the data are checked
  // before anything is written.
  if (!OpenDialog1.Execute()) return;
  QString nome = OpenDialog1.FileName.trimmed();
  if (nome.isEmpty()) ErroAborta(QStringLiteral("ATENÇÃO: Escolha um arquivo de saída válido !"));
  if (!Q_Titulo_Receber->Active() || Q_Titulo_Receber->IsEmpty()) {
    ui::MessageDlg(QStringLiteral("Não há dados para serem gerados !"), ui::mtInformation, ui::mbOK);
    // The user has already been told, so the silent abort just stops the action.
    rtl::Abort();
  }
  // The extension is compared without regard to case: "lista" becomes "lista.csv", "LISTA.CSV"
  // stays, and "lista.txt" becomes "lista.txt.csv".
  if (!nome.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) nome += QStringLiteral(".csv");
  rtl::TStringList arquivo;
  // All lines are gathered before the file is saved, so an error while reading the list leaves no
  // half-written file.
  for (const QString& l : LinhasExportacao()) arquivo.Add(l);
  arquivo.SaveToFile(nome);
  ui::MessageDlg(QStringLiteral("Arquivo gerado !"), ui::mtInformation, ui::mbOK);
}

// ---- Re-opening ----

void TF_Titulo_Receber_Novo::b_reaberturaClick(ui::TObject*) {
  // Opens a new title as a copy of the current one. The source is read into its own query, the
  // copy is inserted into the list's dataset, and the title window finishes the entry.
  db::TQuery& l = *Q_Titulo_Receber;
  if (!l.Active() || l.IsEmpty()) return;
  db::TQuery u;
  // In Oracle uid is the numeric id of the session's user; it is stored below as the user who
  // reopened the title.
  u.SQL.SetText(QStringLiteral("SELECT /*PRG #4049*/ uid usuario FROM DUAL"));
  u.Open();
  const rtl::Variant usuario = u.Fields(0).Value();
  db::TQuery t;
  // The species code is passed in and selected back as a column, so the copying below can treat it
  // like the columns of the table.
  t.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4049*/ numero_titulo, codigo_cliente, codigo_empenho, data_vencimento, data_vencimento_original, valor, multa,\n"
      "       mora_diaria, desconto, data_desconto, abatimento, despesas, numero_titulo_banco, codigo_empresa_origem,\n"
      "       codigo_representante, comissao, termo_responsabilidade, sequencial_especie_titulo, :codigo_especie codigo_especie\n"
      "  FROM KOLVA_FIN.Titulo_Receber WHERE sequencial_titulo_receber = :chave"));
  t.ParamByName(QStringLiteral("codigo_especie")).SetValue(l.FieldValue(QStringLiteral("CODIGO_ESPECIE")));
  t.ParamByName(QStringLiteral("chave")).SetValue(l.FieldValue(QStringLiteral("CHAVE")));
  t.Open();
  // Must come before Insert: a title no longer in the table would otherwise leave the list with an
  // empty new row.
  if (t.IsEmpty()) return;
  // Read before Insert, since afterwards the list's fields belong to the new, blank row and the
  // old key is out of reach there.
  const rtl::Variant anterior = l.FieldValue(QStringLiteral("CHAVE"));
  l.Insert();
  auto copia = [&](const char* destino, const char* origem) {
    // A target field that the list does not have is skipped, while the source name must exist in
    // the query above.
    if (db::TField* f = l.FindField(QString::fromLatin1(destino))) f->SetValue(t.FieldValue(QString::fromLatin1(origem)));
  };
  // Title 1234 is reopened as 1234-1, and reopening that one gives 1234-1-1.
  l.FieldByName(QStringLiteral("Numero_titulo")).SetAsString(t.FieldByName(QStringLiteral("numero_titulo")).AsString() + QStringLiteral("-1"));
  copia("SEQUENCIAL_ESPECIE_TITULO", "sequencial_especie_titulo");
  copia("CODIGO_ESPECIE", "codigo_especie");
  for (const char* c : {"codigo_cliente", "codigo_empenho", "data_vencimento", "data_vencimento_original", "valor", "multa",
                        "mora_diaria", "desconto", "abatimento", "despesas", "numero_titulo_banco", "codigo_representante", "comissao",
                        "termo_responsabilidade"})
    copia(c, c);
  // Copied apart from the loop because the source and target names differ.
  copia("CODIGO_EMPRESA_LOCAL", "codigo_empresa_origem");
  // With no discount date in the source, the field is not touched and keeps whatever the insert
  // gave it.
  if (!t.FieldByName(QStringLiteral("data_desconto")).IsNull()) copia("data_desconto", "data_desconto");
  // A date-time counts days with the time as the fraction, so rounding down leaves the bare date:
  // 45000.75 becomes 45000.
  const rtl::TDateTime hoje = std::floor(rtl::Now());
  auto poe = [&](const char* campo, const rtl::Variant& v) {
    if (db::TField* f = l.FindField(QString::fromLatin1(campo))) f->SetValue(v);
  };
  // These come after the copies and mark the row as a reopening: the link to the earlier title,
  // today's dates, the user and the current company.
  poe("SEQUENCIAL_TITULO_ANTERIOR", anterior);
  poe("DATA_REABERTURA", rtl::Variant::fromDateTime(hoje));
  poe("DATA_EMISSAO", rtl::Variant::fromDateTime(hoje));
  poe("ORIGEM", rtl::Variant(QStringLiteral("D")));
  poe("USUARIO_REABERTURA", usuario);
  poe("CODIGO_EMPRESA", EmpresaAtual());
  Feita();
  // The window works on the list's own dataset, so it edits the row inserted here, and posting is
  // left to it.
  F_Titulo_Receber_Novo_Detalhe->MainTable = &l;
  F_Titulo_Receber_Novo_Detalhe->ShowModal();
  // The modal call has returned, so a row still in edit or insert state was not saved; it is
  // dropped to bring the list back to browsing.
  if (Editando(l)) l.Cancel();
}

// ---- The report of one title ----

void TF_Titulo_Receber_Novo::GeraRelatorio(int GeraArquivo, rtl::TDateTime Data, double Chave) {
  // Only GeraArquivo = 1 stores the PDF; other values show the preview. The query is closed first
  // so that the new key and reference date take effect when it opens.
  db::TQuery& q = *Q_RelatorioTituloReceber;
  q.Close();
  q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(Chave);
  q.ParamByName(QStringLiteral("HOJE")).SetAsDateTime(Data);
  q.Open();
  if (q.IsEmpty()) {
    // Just the value 0 speaks to the user; a call that stores the file ends silently when the
    // title is not found.
    if (GeraArquivo == 0) ui::MessageDlg(QStringLiteral("Não Existe dados para ser impresso."), ui::mtInformation, ui::mbOK);
    return;
  }
  rpt::TReport& r = *ppReport_Ocorrencia;
  r.Find<rpt::TRLabel>(QStringLiteral("lblUsuarioRelatorio"))->Caption = QStringLiteral("Usuário: ") + UsuarioBanco();
  // The logo is loaded while the image is still empty, so later reports reuse it. No logo, or a
  // failed read, does not stop the report.
  if (auto* logo = r.Find<rpt::TRImage>(QStringLiteral("ppImage1")); logo && logo->Empty()) {
    try {
      if (auto imagem = LogotipoEmpresa()) logo->Picture = *imagem;
    } catch (...) {
      // a logo that cannot be read is left out
    }
  }
  if (GeraArquivo != 1) {
    r.Preview();
    // Closed after the preview, because the report takes its data from this query.
    q.Close();
    return;
  }
  // The PDF goes through the user's private temporary folder and into the attachment row; inside a
  // merchandise return the return owns the transaction and commits.
  const QString nome = q.FieldByName(QStringLiteral("arquivo")).AsString() + QStringLiteral(".PDF");
  // The export writes to the path handed to the callback. From here on the returned path is used,
  // and its file name is also the one stored in the attachment.
  const QString caminho = GravaArquivoExclusivo(nome, [&](const QString& destino) { r.ExportToPdf(destino); });
  // Deletes the temporary file on every way out, errors included. It is declared before the QFile,
  // so the file object is destroyed and closed first; Windows refuses to delete an open file.
  struct Apaga {
    QString c;
    ~Apaga() { QFile::remove(c); }
  } apaga{caminho};
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo ") + caminho);
  const QByteArray pdf = f.readAll();
  f.close();
  db::TQuery b;
  // Tries the update first and inserts when no row was changed, so storing the report again
  // replaces the title's earlier PDF instead of adding another row.
  b.SQL.SetText(QStringLiteral(
                    "BEGIN /*PRG #4049*/\n"
                    "  UPDATE KOLVA_FIN.titulo_receber_anexo SET nome_relatorio = :nome_relatorio, relatorio_aprovacao = :relatorio\n"
                    "   WHERE sequencial_titulo_receber = :chave;\n"
                    "  IF SQL%ROWCOUNT = 0 THEN\n"
                    "    INSERT INTO KOLVA_FIN.titulo_receber_anexo (id_titulo_receber_anexo, sequencial_titulo_receber, nome_relatorio,\n"
                    "      relatorio_aprovacao)\n"
                    "    VALUES (KOLVA_FIN.sq_titulo_receber_anexo.nextval, :chave, :nome_relatorio, :relatorio);\n"
                    "  END IF;\n") +
                (ServicosDevolucao().EmDevolucao() ? QString() : QStringLiteral("  commit;\n")) + QStringLiteral("END;"));
  b.ParamByName(QStringLiteral("nome_relatorio")).SetAsString(QFileInfo(caminho).fileName());
  b.ParamByName(QStringLiteral("relatorio")).SetAsBlob(pdf);
  b.ParamByName(QStringLiteral("chave")).SetAsFloat(Chave);
  b.ExecSQL();
}
