/*
 * Lists, in a preview window, the changed fields of slips with their old and new values, limited
 * to the database session's user. The constructor lays out everything that does not depend on a
 * run: the query, the header, detail and footer bands, and the logo hook; it opens no data.
 * Pr_ImprimeDivergenciaHomologacao then reruns the query, fills the two captions left blank here,
 * which it finds by component name, and hands the report to the preview. The query stays open only
 * while the preview runs.
 */
#include "collection/u_rel_divergencia_homologacao.h"

#include "core/f_preview.h"
#include "core/u_kolva.h"

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(ui::TComponent* AOwner)
    : TFilter(AOwner, QStringLiteral("F_Rel_DivergenciaHomologacao")) {
  Q_DivergenciaHomologacaoBoleto = Make<db::TQuery>();
  Q_DivergenciaHomologacaoBoleto->Name = QStringLiteral("Q_DivergenciaHomologacaoBoleto");
  // The session user's rows only: every user's runs keep their own rows.
  Q_DivergenciaHomologacaoBoleto->SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 9070*/ D.SEQUENCIAL_CONTA_CORRENTE,\n"
      "       E.ID_ESPECIE_COBRANCA || ' - ' || E.DESCRICAO ESPECIE_COBRANCA_DESCRICAO,\n"
      "       D.SEQUENCIAL_TITULO_RECEBER,\n"
      "       '(' || LPAD(T.CODIGO_EMPRESA, 2, '0') || ')' || EM.RAZAO_SOCIAL RAZAO_SOCIAL,\n"
      "       T.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO,\n"
      "       A.CODIGO_AGENCIA || ' - ' || A.NOME AGENCIA_DESCRICAO,\n"
      "       C.NUMERO_CONTA || '-' || C.DIGITO || ' - ' || C.NOME CONTA_DESCRICAO,\n"
      "       D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO\n"
      "  FROM KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D\n"
      "  JOIN KOLVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE\n"
      "  JOIN KOLVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER\n"
      "  JOIN KOLVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
      "  JOIN KOLVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA\n"
      "  JOIN KOLVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
      "  JOIN KOLVA_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO\n"
      " WHERE D.USUARIO = USER\n"
      " ORDER BY D.CAMPO_ALTERADO"));

  ppR_DivergenciaHomologacao = std::make_unique<rpt::TReport>();
  rpt::TReport& r = *ppR_DivergenciaHomologacao;
  r.Name = QStringLiteral("ppR_DivergenciaHomologacao");
  r.DataSet = Q_DivergenciaHomologacaoBoleto;
  r.Page.PaperSize = rpt::TPaperSize::Letter;
  // The four margins are given in millimetres; 6.35 mm is a quarter of an inch (25.4 / 4).
  r.Page.LeftMarginMm = r.Page.TopMarginMm = r.Page.RightMarginMm = r.Page.BottomMarginMm = 6.35;
  rpt::TReportBand* h = r.PageHeaderBand();
  h->Height = 150;
  h->AddImage(0, 0, 90, 45)->Name = QStringLiteral("ppLogoEmpresa");
  auto* titulo = h->AddLabel(QString(), 200, 4);
  // This name and ppabl_USUARIO in the footer are lookup keys: Pr_ImprimeDivergenciaHomologacao
  // finds both labels by name and uses the result directly, so the spellings there and here must
  // change together.
  titulo->Name = QStringLiteral("ppLbl_TituRelatorio");
  titulo->SetFontSize(14);
  titulo->SetBold(true);
  const struct {
    const char* rotulo;
    const char* campo;
    double y;
  } cabecalho[] = {{"Empresa:", "RAZAO_SOCIAL", 50},
                   {"Banco:", "BANCO_DESCRICAO", 66},
                   {"Agência:", "AGENCIA_DESCRICAO", 82},
                   {"Conta Corrente:", "CONTA_DESCRICAO", 98},
                   {"Espécie Cobrança:", "ESPECIE_COBRANCA_DESCRICAO", 114}};
  // The values after the widest label ("Espécie Cobrança:", in bold), with a few points between.
  for (const auto& c : cabecalho) {
    h->AddLabel(QString::fromUtf8(c.rotulo), 0, c.y)->SetBold(true);
    h->AddDBText(QString::fromLatin1(c.campo), 130, c.y, 540);
  }
  h->AddLabel(QStringLiteral("Campo Alterado"), 0, 132)->SetBold(true);
  h->AddLabel(QStringLiteral("Valor Antigo"), 250, 132)->SetBold(true);
  h->AddLabel(QStringLiteral("Valor Novo"), 490, 132)->SetBold(true);
  rpt::TReportBand* d = r.DetailBand();
  d->Height = 18;
  // The x offsets repeat those of the column headings, so a column has to be moved in both places.
  // The widths leave 5 between columns: 0 + 245 ends before 250, and 250 + 235 ends at 485, before
  // 490.
  for (const auto& [campo, x] : {std::pair{"CAMPO_ALTERADO", 0.0}, std::pair{"VALOR_ANTIGO", 250.0}, std::pair{"VALOR_NOVO", 490.0}}) {
    auto* m = d->AddMemo(x, 2, x == 0.0 ? 245 : 235, 16);
    m->DataSet = Q_DivergenciaHomologacaoBoleto;
    m->DataField = QString::fromLatin1(campo);
  }
  rpt::TReportBand* rod = r.PageFooterBand();
  rod->Height = 22;
  rod->AddLabel(QStringLiteral("Usuário:"), 0, 2);
  rod->AddLabel(QString(), 50, 2)->Name = QStringLiteral("ppabl_USUARIO");
  auto* emissao = rod->AddSysData(rpt::TSysDataType::sdDateTime, 250, 2);
  emissao->Caption = QStringLiteral("Emissão: ");
  emissao->DisplayFormat = QStringLiteral("dd/mm/yyyy h:nn");
  rod->AddSysData(rpt::TSysDataType::sdPageNumber, 600, 2);
  // The company logo, once per run, only when the image is shown; one that cannot be read is left out.
  r.BeforePrint = [this](rpt::TReport&) {
    auto* logo = ppR_DivergenciaHomologacao->Find<rpt::TRImage>(QStringLiteral("ppLogoEmpresa"));
    // Once a picture is stored, Empty() turns false and later calls stop here. A failed read
    // leaves it empty, so the next print tries again.
    if (!logo || !logo->Visible || !logo->Empty()) return;
    try {
      if (auto imagem = LogotipoEmpresa()) logo->Picture = *imagem;
    } catch (...) {
    }
  };
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao() {
  rpt::TReport& r = *ppR_DivergenciaHomologacao;
  // Closing first makes Open run the query again, so the preview shows the rows as they are now
  // and not those of an earlier call.
  Q_DivergenciaHomologacaoBoleto->Close();
  Q_DivergenciaHomologacaoBoleto->Open();
  r.Find<rpt::TRLabel>(QStringLiteral("ppabl_USUARIO"))->Caption = UsuarioBanco();
  r.Find<rpt::TRLabel>(QStringLiteral("ppLbl_TituRelatorio"))->Caption = QStringLiteral("Divergências Homologação Boleto");
  r.DeviceType = rpt::TDeviceType::dtScreen;
  TF_Preview* preview = ui::Create<TF_Preview>(this);
  try {
    preview->Execute(r);
  } catch (...) {
    // The form owns the preview, but it is deleted at once so that repeated calls do not pile up
    // windows. It goes before the query closes, because its report reads from that query; the
    // normal path below keeps the same order.
    delete preview;
    Q_DivergenciaHomologacaoBoleto->Close();
    throw;
  }
  delete preview;
  Q_DivergenciaHomologacaoBoleto->Close();
}
