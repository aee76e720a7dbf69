#pragma once
// The promissory-note report TF_RRelatorioNotaPromissoria: one framed note per title of key list 0
// (KOLVA.CLAUSULA_IN), on a sheet of 210.1 x 137.6 mm, with the due date and the amount written out in
// words on two lines each, every line filled with " *" up to its edge so that nothing can be added
// to it, and under the note the titles it replaced.
//
//   LimpaClausulaIn(0); InsereClausulaIn(0, chave);
//   TF_RRelatorioNotaPromissoria r; r.Q_Relatorio->Open(); r.Preview();
#include <QString>
#include <QStringList>
#include <memory>

#include "core/f_relatorio.h"
#include "core/u_extenso.h"
#include "platform/db/query.h"

// The two lines of a text written out in two line boxes of this font (the second as wide as the first
// unless given): the text broken at the first line's edge and going on in the second, each line
// filled with " *" up to its edge.
QStringList LinhasPreenchidas(const QString& texto, const QFont& fonte, double largura, double largura2 = 0);
// "cinco dia(s) do mês de março do ano de dois mil e vinte e cinco".
QString VencimentoPorExtenso(int dia, const QString& mes, int ano);

class TF_RRelatorioNotaPromissoria : public TF_Relatorio_Default {
 public:
  TF_RRelatorioNotaPromissoria();
  ~TF_RRelatorioNotaPromissoria() override;

  std::unique_ptr<db::TQuery> Q_Relatorio;
  std::unique_ptr<db::TQuery> Q_Titulos;
  TExtenso Extenso1;   // the amount: "real", "reais", "centavo", "centavos"
  TExtenso Extenso2;   // the day and the year: no currency names

  rpt::TRLabel* QRLabelData1 = nullptr;     // the due date in words, two lines
  rpt::TRLabel* QRLabelData2 = nullptr;
  rpt::TRLabel* QRLabelValor1 = nullptr;    // the amount in words, two lines
  rpt::TRLabel* QRLabelValor2 = nullptr;
  rpt::TRLabel* QRLabelReferente = nullptr; // "Nota Promissória referente ao(s) Título(s) :"

  void DetailBand1BeforePrint(rpt::TReportBand& band, bool& imprime);
};
