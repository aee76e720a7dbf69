#pragma once
// The slip forms: the bank slip of a filled TztTitulo laid on an A4 page in four bands (delivery
// receipt, payer's receipt, registration slip, compensation slip with typed line and bar code), its
// preview, print and PDF file, and the pictures of a slip.
#include <QImage>
#include <QString>
#include <memory>

#include "bankslip/ztcobranca.h"
#include "platform/report/report.h"

namespace bankslip {

enum class TTipoFormBoleto { Boleto, Boleto021, Boleto104, BoletoSemRegistro };

// One slip form. The boxes carry the names of the form's layout: plain in the payer band, suffix "2"
// in the registration band, "3" in the compensation band and "Entrega" in the delivery band
// (txtNossoNumero, txtNossoNumero2, txtNossoNumero3, txtNossoNumeroEntrega).
class TBoletoForm : public rpt::TReport {
 public:
  explicit TBoletoForm(TTipoFormBoleto tipo);
  TTipoFormBoleto Tipo() const { return tipo_; }

  rpt::TReportBand* QRBandComprovanteEntrega;  // title band
  rpt::TReportBand* QRSubDetail1;              // payer's receipt
  rpt::TReportBand* QRFichaRegistro;           // registration slip
  rpt::TReportBand* bandDetalhe;               // compensation slip (summary band)

  // A text box or caption by name; fails when the form has none of that name.
  rpt::TRLabel* Label(const QString& nome) const;
  rpt::TRMemo* Memo(const QString& nome) const;
  rpt::TRImage* Imagem(const QString& nome) const;
  bool Tem(const QString& nome) const { return FindComponent(nome) != nullptr; }

  // The bar code drawn in the compensation band: its digits and the drawn elements (bars and spaces
  // from the left, in layout units).
  QString CodigoBarrasDesenhado;
  std::vector<double> LargurasBarras;
  // Draws the Interleaved 2 of 5 bars of the code (done before the band prints).
  void DesenharCodigoBarras(const QString& codigo);

  // Top of the compensation band on the first page (mm from the sheet's top), once prepared.
  double TopoFichaCompensacaoMm() const;

 private:
  TTipoFormBoleto tipo_;
  std::vector<rpt::TReportComponent*> barras_;
};

// The four forms.
class TBoleto : public TBoletoForm {
 public:
  TBoleto() : TBoletoForm(TTipoFormBoleto::Boleto) {}
};
class TBoleto021 : public TBoletoForm {
 public:
  TBoleto021() : TBoletoForm(TTipoFormBoleto::Boleto021) {}
};
class TBoleto104 : public TBoletoForm {
 public:
  TBoleto104() : TBoletoForm(TTipoFormBoleto::Boleto104) {}
};
class TBoletoSemRegistro : public TBoletoForm {
 public:
  TBoletoSemRegistro() : TBoletoForm(TTipoFormBoleto::BoletoSemRegistro) {}
};

// Fill routines: the title's texts into the form's boxes. They fail with the title's our-number error
// ("Nosso Número em branco ou Inválido (...)!"), the bank's errors and those of the bar code.
void PreencherBoleto(TBoleto& form, TztTitulo& titulo);
void PreencherBoleto021(TBoleto021& form, TztTitulo& titulo);
void PreencherBoleto104(TBoleto104& form, TztTitulo& titulo);
void PreencherBoletoSemRegistro(TBoletoSemRegistro& form, TztTitulo& titulo);

// The form that serves the title (bank 399 unregistered, 104, 021, any other), created and filled.
std::unique_ptr<TBoletoForm> CriarBoleto(TztTitulo& titulo);

// Preview (the report layer's preview window) and print on the user's printer.
void Visualizar(TztTitulo& titulo);
void Imprimir(TztTitulo& titulo);

// Writes the slip's PDF into the user's private slip folder and returns its path; Operacao "I" then
// prints the form, "V" previews it, anything else does neither. MensagemInstrucao receives the
// instruction lines as printed. On failure no file is returned and the error passes on.
QString GerarPDF(TztTitulo& titulo, const QString& Operacao, const QString& OrigemGeracao,
                 QString& MensagemInstrucao);
// Prepares the form and writes one A4 page per slip page to a file created at the path (never over an
// existing file: a taken name gets the suffix "_2", "_3", ...). Returns the path written.
QString GerarArquivoPDF(TBoletoForm& form, const QString& caminho, const QString& OrigemGeracao);

// "Tit", our number, document number, the digits of the date and time ("dd/mm/yyyy hh:nn:ss"), ".pdf".
// Characters that a file name cannot safely hold are written as "_".
QString NomeArquivoBoleto(const TztTitulo& titulo, rtl::TDateTime quando);
// The folder of the slip files: the user's private temporary folder (PastaTemporariaPrivada), without
// its trailing separator. Fails when it cannot be made safe.
QString PastaBoletos();

// The first page of a filled TBoleto as a monochrome picture (96 dpi), and its compensation slip.
QImage ImagemBoleto(TztTitulo& titulo);
QImage ImagemFichaCompensacao(TztTitulo& titulo);

}  // namespace bankslip
