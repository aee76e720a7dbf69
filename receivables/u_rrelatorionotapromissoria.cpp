// The promissory-note report.
#include "receivables/u_rrelatorionotapromissoria.h"

#include "platform/rtl/format.h"

// Builds the promissory note sheet and fills in its written-out texts. The constructor sets up the
// page, the two statements and the bands. Q_Relatorio then drives the detail band, one record per
// note, and before a note prints DetailBand1BeforePrint turns its due date and amount into words
// and lets LinhasPreenchidas split them over two labels. The label widths fixed in the constructor
// are the widths used for that split, so layout and text depend on each other. Q_Titulos follows
// the current note through its NOTA parameter and lists the titles below it.
QStringList LinhasPreenchidas(const QString& texto, const QFont& fonte, double largura, double largura2) {
  if (largura2 <= 0) largura2 = largura;
  const QString enche = QStringLiteral(" *");
  // The filling is added before the text is wrapped, so a text shorter than the first line still
  // gives a full first line and leaves filling for the second.
  const QString corrido = texto + enche.repeated(300);
  // The first line at its width, the rest of the text in the second line at its own.
  const QString primeira = rpt::WrapText(corrido, fonte, largura).value(0);
  // The rest starts where the first line broke, counted in characters of the filled text, and
  // loses the blank at the break. When the whole text fitted in the first line, only filling is
  // left and the second line is made of " *" alone.
  const QString resto = corrido.mid(primeira.size()).trimmed();
  const QString segunda = rpt::WrapText(resto, fonte, largura2).value(0);
  QStringList linhas;
  for (const auto& [linha, w] : {std::pair{primeira, largura}, std::pair{segunda, largura2}}) {
    // Filled to the edge, never beyond it.
    QString l = linha.trimmed() + enche.repeated(300);
    while (!l.isEmpty() && rpt::TextWidth(fonte, l) > w) l.chop(1);
    // Cutting one character at a time can stop right after a blank. The trim removes it, so a line
    // may end slightly short of the edge but not past it.
    linhas << l.trimmed();
  }
  return linhas;
}

QString VencimentoPorExtenso(int dia, const QString& mes, int ano) {
  return Extenso(dia) + QStringLiteral(" dia(s) do mês de ") + mes + QStringLiteral(" do ano de ") + Extenso(ano);
}

TF_RRelatorioNotaPromissoria::TF_RRelatorioNotaPromissoria()
    : Q_Relatorio(std::make_unique<db::TQuery>()), Q_Titulos(std::make_unique<db::TQuery>()) {
  Name = QStringLiteral("F_RRelatorioNotaPromissoria");
  Title = QStringLiteral("Nota Promissória");
  Page.SetCustomSize(210.1, 137.6);
  Page.LeftMarginMm = Page.TopMarginMm = Page.RightMarginMm = Page.BottomMarginMm = 10.0;
  // A note is the whole sheet: no title band, no page footer.
  QRBand2->Enabled = false;
  QRBand4->Enabled = false;
  Extenso2.MoedaSingular.clear();
  Extenso2.MoedaPlural.clear();
  Extenso2.CentavoSingular.clear();
  Extenso2.CentavoPlural.clear();

  // Oracle pads 'MONTH' with blanks to the longest month name, hence the RTRIM. The postcode and
  // the city are outer joined, so a customer without them still gets a note, with an address
  // ending in " - /". The company and customer joins are inner, so a title without a customer
  // gives no note.
  Q_Relatorio->SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8007*/ TO_CHAR(T.DATA_VENCIMENTO, 'DD') DIA_VENCIMENTO,\n"
      "       RTRIM(TO_CHAR(T.DATA_VENCIMENTO, 'MONTH', 'NLS_DATE_LANGUAGE=PORTUGUESE')) MES_VENCIMENTO,\n"
      "       TO_CHAR(T.DATA_VENCIMENTO, 'YYYY') ANO_VENCIMENTO, T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.VALOR,\n"
      "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CGC CGC_EMPRESA, E.CIDADE || '/' || E.UF CIDADE_UF,\n"
      "       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE, 'RG: ' || C.INSCRICAO_ESTADUAL RG_CLIENTE,\n"
      "       C.ENDERECO || ', ' || C.NUMERO || ' - ' || C.BAIRRO || ' - ' || CI.NOME || '/' || CI.UF ENDERECO_CLIENTE,\n"
      "       E.CIDADE || '/' || E.UF || ', ' || TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIS.EMPRESA E, KOLVA_FIN.CLIENTE C, KOLVA_FIN.CEP CE,\n"
      "       KOLVA_FIN.CIDADE CI, KOLVA.CLAUSULA_IN K\n"
      " WHERE K.CHAVE = 0\n   AND T.SEQUENCIAL_TITULO_RECEBER = K.NUMERO\n"
      "   AND E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n   AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
      "   AND CE.CEP (+) = C.CEP\n   AND CI.CODIGO_CIDADE (+) = CE.CODIGO_CIDADE\n"
      " ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
  // The receipt is matched on both the title and the bank movement of the link. A replaced title
  // that also had other receipts therefore shows only the amount settled by the movement that
  // belongs to this note.
  Q_Titulos->SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8007*/ T.NUMERO_TITULO, T.VALOR, RT.VALOR_LIQUIDO\n"
      "  FROM KOLVA_FIN.LINK_RECEBIMENTO_NOTA L, KOLVA_FIN.RECEBIMENTO_TITULO RT, KOLVA_FIN.TITULO_RECEBER T\n"
      " WHERE L.SEQUENCIAL_TITULO_NOTA = :NOTA\n"
      "   AND RT.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER\n"
      "   AND RT.SEQUENCIAL_MOVIMENTO_BANCARIO = L.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
      "   AND T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER\n"
      " ORDER BY T.NUMERO_TITULO"));
  DataSet = Q_Relatorio.get();

  rpt::TReportBand* d = DetailBand();
  d->Name = QStringLiteral("DetailBand1");
  d->Height = rpt::mm(100);
  d->Frame.SetAll(true);
  const double w = Page.PrintableWidth();
  auto rotulo = [d](const char* nome, const QString& texto, double x, double y) {
    rpt::TRLabel* l = d->AddLabel(texto, x, y);
    l->Name = QString::fromLatin1(nome);
    return l;
  };
  auto campo = [d](const char* campo, double x, double y, double largura, const QString& formato = QString()) {
    rpt::TRDBText* t = d->AddDBText(QString::fromLatin1(campo), x, y, largura);
    t->Name = QString::fromLatin1(campo);
    t->DisplayFormat = formato;
    return t;
  };
  rotulo("QRLabelVencimento", QStringLiteral("Vencimento"), 8, 8);
  campo("DIA_VENCIMENTO", 90, 8, 24);
  rotulo("QRLabelDe1", QStringLiteral("de"), 116, 8);
  campo("MES_VENCIMENTO", 136, 8, 90);
  rotulo("QRLabelDe2", QStringLiteral("de"), 228, 8);
  campo("ANO_VENCIMENTO", 248, 8, 50);
  rotulo("QRLabelNumero", QStringLiteral("Nº"), 330, 8);
  campo("NUMERO_TITULO", 356, 8, 150);
  campo("VALOR", 520, 8, w - 530, QStringLiteral("R$,0.00"))->SetBold(true);

  // Each text that follows a caption starts after it.
  auto depois = [](rpt::TRLabel* l) { return l->Left + rpt::TextWidth(l->Font, l->Caption) + 6; };
  const double xData = depois(rotulo("QRLabelAo", QStringLiteral("Ao (s)"), 8, 40));
  // The room right of the caption, less the same 8 units of margin that the left side has.
  // QRLabelData1 gets this width, so a longer caption shortens the first line of the date.
  const double linha = w - xData - 8;
  QRLabelData1 = rotulo("QRLabelData1", QString(), xData, 40);
  QRLabelData2 = rotulo("QRLabelData2", QString(), 8, 60);
  rotulo("QRLabelPagarei", QStringLiteral("pagarei por esta única via de NOTA PROMISSÓRIA"), 8, 84)->SetBold(true);
  campo("RAZAO_SOCIAL_EMPRESA", 8, 106, 420);
  rotulo("QRLabelCnpjEmpresa", QStringLiteral("CPF/CNPJ"), 440, 106);
  campo("CGC_EMPRESA", 510, 106, w - 520);
  const double xValor = depois(rotulo("QRLabelOrdem", QStringLiteral("ou à sua ordem, a quantia de"), 8, 130));
  QRLabelValor1 = rotulo("QRLabelValor1", QString(), xValor, 130);
  QRLabelValor2 = rotulo("QRLabelValor2", QString(), 8, 150);
  const double xCidade = depois(rotulo("QRLabelMoeda", QStringLiteral("em moeda corrente deste país, pagável em "), 8, 174));
  campo("CIDADE_UF", xCidade, 174, 300);
  rotulo("QRLabelEmitente", QStringLiteral("Emitente:"), 8, 204);
  campo("RAZAO_SOCIAL_CLIENTE", 80, 204, 400);
  rotulo("QRLabelCnpjCliente", QStringLiteral("CPF/CNPJ:"), 8, 224);
  campo("CGC_CLIENTE", 80, 224, 200);
  campo("RG_CLIENTE", 300, 224, 200);
  rotulo("QRLabelEndereco", QStringLiteral("Endereço:"), 8, 244);
  campo("ENDERECO_CLIENTE", 80, 244, w - 90);
  campo("DATA_EMISSAO", 8, 280, 300);
  rotulo("QRLabelAssinatura", QStringLiteral(".").repeated(70), 360, 290);
  // These four labels keep a fixed box. If they sized themselves to their captions, the Width that
  // DetailBand1BeforePrint hands to LinhasPreenchidas would depend on the previous note's text
  // instead of on the sheet.
  for (rpt::TRLabel* l : {QRLabelData1, QRLabelData2, QRLabelValor1, QRLabelValor2}) {
    l->AutoSize = false;
    l->Height = 18;
  }
  QRLabelData1->Width = linha;
  QRLabelData2->Width = w - 16;
  QRLabelValor1->Width = w - xValor - 8;
  QRLabelValor2->Width = w - 16;
  d->BeforePrint = [this](rpt::TReportBand& b, bool& imprime) { DetailBand1BeforePrint(b, imprime); };

  // The titles the note replaced.
  rpt::TSubDetail* sub = AddSubDetail(Q_Titulos.get());
  sub->Name = QStringLiteral("SubDetail1");
  // The query is closed before NOTA changes, so that rows read for the previous note cannot stay
  // listed under the current one.
  sub->OnMasterRecord = [this](rpt::TSubDetail&) {
    Q_Titulos->Close();
    Q_Titulos->ParamByName(QStringLiteral("NOTA")).SetAsFloat(Q_Relatorio->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat());
  };
  rpt::TReportBand* cabecalho = sub->Header();
  cabecalho->Height = 40;
  QRLabelReferente = cabecalho->AddLabel(QStringLiteral("Nota Promissória referente ao(s) Título(s) :"), 8, 2);
  QRLabelReferente->Name = QStringLiteral("QRLabelReferente");
  cabecalho->AddLabel(QStringLiteral("Valor Título"), 300, 20);
  cabecalho->AddLabel(QStringLiteral("Valor Liquidado"), 420, 20);
  cabecalho->AddLabel(QStringLiteral("Número Título"), 560, 20);
  cabecalho->BeforePrint = [this](rpt::TReportBand&, bool&) { QRLabelReferente->Visible = true; };
  cabecalho->AfterPrint = [this](rpt::TReportBand&) { QRLabelReferente->Visible = false; };
  rpt::TReportBand* linhaTitulo = sub->Detail();
  linhaTitulo->Height = 18;
  for (auto [c, x] : {std::pair{"VALOR", 300.0}, std::pair{"VALOR_LIQUIDO", 420.0}}) {
    rpt::TRDBText* t = linhaTitulo->AddDBText(QString::fromLatin1(c), x, 0, 110);
    // The cell needs its own dataset because the report runs on Q_Relatorio, which also has a
    // VALOR column. Bound to that one, it would repeat the note's amount instead of showing the
    // replaced title's.
    t->DataSet = Q_Titulos.get();
    t->DisplayFormat = QStringLiteral(",0.00");
  }
  linhaTitulo->AddDBText(QStringLiteral("NUMERO_TITULO"), 560, 0, 150)->DataSet = Q_Titulos.get();
}

TF_RRelatorioNotaPromissoria::~TF_RRelatorioNotaPromissoria() = default;

void TF_RRelatorioNotaPromissoria::DetailBand1BeforePrint(rpt::TReportBand&, bool&) {
  db::TQuery& r = *Q_Relatorio;
  Q_Titulos->Close();
  Q_Titulos->ParamByName(QStringLiteral("NOTA")).SetAsFloat(r.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat());
  Q_Titulos->Open();
  // The query delivers the parts as text. For "05", "MARÇO" and "2026" the day becomes 5, the
  // month "março", and the result reads "cinco dia(s) do mês de março do ano de dois mil e vinte e
  // seis".
  const QString data = VencimentoPorExtenso(r.FieldByName(QStringLiteral("DIA_VENCIMENTO")).AsString().toInt(),
                                            r.FieldByName(QStringLiteral("MES_VENCIMENTO")).AsString().toLower(),
                                            r.FieldByName(QStringLiteral("ANO_VENCIMENTO")).AsString().toInt());
  const QStringList linhasData = LinhasPreenchidas(data, QRLabelData1->Font, QRLabelData1->Width, QRLabelData2->Width);
  QRLabelData1->Caption = linhasData.value(0);
  QRLabelData2->Caption = linhasData.value(1);
  // A null amount is written out as zero, so both value lines are still filled up to their edges.
  const double valor = r.FieldByName(QStringLiteral("VALOR")).IsNull() ? 0.0 : r.FieldByName(QStringLiteral("VALOR")).AsFloat();
  const QStringList linhasValor =
      LinhasPreenchidas(Extenso1.Texto(valor), QRLabelValor1->Font, QRLabelValor1->Width, QRLabelValor2->Width);
  QRLabelValor1->Caption = linhasValor.value(0);
  QRLabelValor2->Caption = linhasValor.value(1);
}
