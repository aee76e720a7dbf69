/*
 * Lays out one printed list from a table of columns, putting each caption and its data field at
 * the same left edge and width so that headings and values line up.
 */
#include "payables/u_relatorio_colunas.h"

namespace relatorio {

rpt::TRLabel* Rotulo(rpt::TReportBand* b, const QString& texto, double x, double y, double w, bool direita) {
  auto* l = b->AddLabel(texto, x, y);
  l->SetFontSize(7);
  // A width of zero, the default, leaves the label's own sizing untouched.
  if (w > 0) {
    l->AutoSize = false;
    l->Width = w;
  }
  if (direita) l->Alignment = rpt::TAlignment::taRightJustify;
  return l;
}

void Colunas(rpt::TReportBand* cabecalho, double y, rpt::TReportBand* detalhe, std::span<const Coluna> colunas,
             const QString& formatoValor) {
  for (const Coluna& c : colunas) {
    Rotulo(cabecalho, QString::fromUtf8(c.titulo), c.left, y, c.width, c.valor)->SetBold(true);
    auto* d = detalhe->AddDBText(QString::fromLatin1(c.campo), c.left, 1, c.width);
    d->SetFontSize(7);
    d->AutoSize = false;
    if (c.valor) {
      d->DisplayFormat = formatoValor;
      d->Alignment = rpt::TAlignment::taRightJustify;
    }
  }
}

}  // namespace relatorio
