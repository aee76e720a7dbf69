#pragma once
// The column layout that the payables' printed lists share: a caption in bold on the page header and
// the field on the detail band, both in 7 pt, amounts right-aligned in the report's money format.
#include <QString>
#include <span>

#include "platform/report/report.h"

namespace relatorio {

struct Coluna {
  const char* campo;
  const char* titulo;
  double left, width;
  bool valor;
};

// A 7 pt label; with a width it is cut to it, and right-aligned when asked.
rpt::TRLabel* Rotulo(rpt::TReportBand* b, const QString& texto, double x, double y, double w = 0, bool direita = false);

// The captions at height y of the header and the fields of the detail band, one per column.
void Colunas(rpt::TReportBand* cabecalho, double y, rpt::TReportBand* detalhe, std::span<const Coluna> colunas,
             const QString& formatoValor);

}  // namespace relatorio
