// The four slip forms: their layout (built in code, in millimetres on an A4 page), the fill routines,
// preview, print, the PDF file and the pictures of a slip.
#include "bankslip/forms/boleto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "bankslip/ztbancos.h"
#include "core/u_kolva_sys.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/report/pdf.h"

namespace bankslip {

using rpt::mm;
using rpt::TAlignment;
using rpt::TRImage;
using rpt::TRLabel;
using rpt::TRMemo;
using rpt::TReportBand;
using rpt::TRShape;
using rpt::TShapeType;

namespace {

// The values are used through IndiceBanda as places in the tables of picture names, so their order
// must stay payer, registration, compensation, delivery.
enum class Banda { Pagador, Registro, Compensacao, Entrega };

// The suffix is what tells one band's components from another's: the same box is txtCedente,
// txtCedente2, txtCedente3 and txtCedenteEntrega. Both the layout and the filling build names with
// it, so a change here has to suit both.
QString Sufixo(Banda b) {
  switch (b) {
    case Banda::Pagador: return QString();
    case Banda::Registro: return QStringLiteral("2");
    case Banda::Compensacao: return QStringLiteral("3");
    case Banda::Entrega: return QStringLiteral("Entrega");
  }
  return QString();
}

// Page geometry (mm): the slip spans the printable width of an A4 sheet with 10 mm margins.
constexpr double kLargura = 190.0;
// The boxes to the left add up to this width in their rows, for example 28 + 37 + 20 + 15 + 40.
constexpr double kColunaDireita = 140.0;   // left edge of the right-hand column
constexpr double kLinha = 7.5;             // height of a row of boxes
constexpr double kTopoCabecalho = 3.0;     // header row (logo, bank code, typed line)
constexpr double kAlturaCabecalho = 10.0;
constexpr double kLarguraLogo = 44.0;
// Together with the logo's 44 this ends the code box at 63, just before the typed line at 64.
constexpr double kLarguraCodigo = 19.0;
// Interleaved 2 of 5: narrow element 0.26 mm, wide 3 times as wide, 13 mm high, quiet zone >= 6 mm.
constexpr double kElementoEstreito = 0.26;
constexpr double kAlturaBarras = 13.0;
constexpr double kMargemBarras = 8.0;

// Our own simple artwork for a bank's logo: the bank code and its short name in a dark box.
QImage LogoBanco(const QString& codigo, const QString& nomeCurto) {
  static QHash<QString, QImage> cache;
  // The cache lives as long as the process, so each code and name pair is drawn once.
  const QString chave = codigo + u'|' + nomeCurto;
  if (auto it = cache.constFind(chave); it != cache.cend()) return it.value();
  const int w = 520, h = 106;   // 44 x 9 mm at 300 dpi
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the picture before the copy
    // into the cache.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(QRectF(2, 6, 150, h - 12), 14, 14);
    QFont f(rpt::PrintFamily());
    f.setBold(true);
    f.setPixelSize(54);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 6, 150, h - 12), Qt::AlignCenter, codigo);
    p.setPen(QColor(40, 40, 40));
    f.setPixelSize(nomeCurto.size() > 9 ? 40 : 50);
    p.setFont(f);
    p.drawText(QRectF(166, 0, w - 166, h), Qt::AlignVCenter | Qt::AlignLeft, nomeCurto);
  }
  cache.insert(chave, img);
  return img;
}

// One bank's row. The names are irregular between banks and are used as they stand: Cabecalho
// creates the pictures under them and CabecalhoBanco finds them again through this same table.
struct LogoTBoleto {
  const char* banco;
  const char* nomeCurto;
  const char* nomes[4];   // payer, registration, compensation, delivery ("" none)
};

// The logo pictures of TBoleto (and TBoletoSemRegistro) by bank.
const LogoTBoleto kLogos[] = {
    {"033", "Santander", {"imgNomeBancoSantander", "imgNomeBancoSantander2", "imgNomeBancoSantander3", ""}},
    {"246", "ABC", {"imgNomeBancoABC", "imgNomeBancoABC2", "imgNomeBancoABC3", "imgNomeBancoEntregaABC"}},
    {"212", "Original", {"imgNomeBancoOriginal", "imgNomeBancoOriginal2", "imgNomeBancoOriginal3", "imgNomeBancoEntregaOriginal"}},
    {"399", "HSBC", {"imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03", "imgNomeBancoEntrega"}},
    {"356", "Real", {"imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3", "imgNomeBancoEntregaReal"}},
    {"748", "Sicredi", {"imgNomeBancoSicredi", "imgNomeBancoSicredi2", "imgNomeBancoSicredi3", "imgNomeBancoEntregaSicredi"}},
    {"341", "Itaú", {"imgNomeBancoItau", "imgNomeBancoItau2", "imgNomeBancoItau3", "imgNomeBancoEntregaItau"}},
    {"653", "Voiter", {"imgNomeBancoVoiter", "imgNomeBancoVoiter2", "imgNomeBancoVoiter3", "imgNomeBancoEntregaVoiter"}},
    {"756", "Sicoob", {"imgNomeBancoSicoob", "imgNomeBancoSicoob2", "imgNomeBancoSicoob3", "imgNomeBancoEntregaSicoob"}},
    {"707", "Daycoval", {"imgNomeBancoDaycoval1", "imgNomeBancoDaycoval2", "imgNomeBancoDaycoval3", ""}},
    {"224", "Fibra", {"imgNomeBancoFibra1", "imgNomebancoFibra2", "imgNomeBancoFibra3", ""}},
    {"643", "Pine", {"imgNomeBancoPine1", "imgNomeBancoPine2", "imgNomeBancoPine3", "imgNomeBancoEntregaPine"}},
    {"329", "QI", {"imgNomeBancoQI", "imgNomeBancoQI2", "imgNomeBancoQI3", "imgNomeBancoEntregaQI"}},
    {"604", "Industrial", {"imgNomeBancoIndustrial", "imgNomeBancoIndustrial2", "imgNomeBancoIndustrial3", "imgNomeBancoEntregaIndustrial"}},
    {"457", "UY3", {"imgNomeBancoUY3", "imgNomeBancoUY32", "imgNomeBancoUY33", "imgNomeBancoEntregaUY3"}},
    {"094", "Finaxis", {"imgNomeBancoFinaxis", "imgNomeBancoFinaxis2", "imgNomeBancoFinaxis3", "imgNomeBancoEntregaFinaxis"}},
};

int IndiceBanda(Banda b) { return static_cast<int>(b); }

// Text copied from the PDF reads as typed ("fi", not its ligature).
void SemLigaduras(QFont& f) { f.setStyleStrategy(QFont::PreferNoShaping); }

// Builds the boxes of one band.
class Construtor {
 public:
  // The band is pointed to, not owned, so a builder can be a local that goes away once its band is
  // laid out.
  Construtor(TReportBand* banda, Banda tipo) : b_(banda), s_(Sufixo(tipo)) {}

  const QString& s() const { return s_; }

  void Caixa(double x, double y, double w, double h) {
    TRShape* r = b_->AddShape(TShapeType::stRectangle, mm(x), mm(y), mm(w), mm(h));
    r->PenWidth = 0.6;
  }
  void Barra(double x, double y, double h) {
    TRShape* r = b_->AddShape(TShapeType::stLeftLine, mm(x), mm(y), 2, mm(h));
    r->PenWidth = 2.0;
  }
  void Linha(double x, double y, double w, Qt::PenStyle estilo = Qt::SolidLine) {
    TRShape* r = b_->AddShape(TShapeType::stTopLine, mm(x), mm(y), mm(w), 1);
    r->PenWidth = 0.6;
    r->PenStyle = estilo;
  }
  TRLabel* Rotulo(const QString& nome, const QString& legenda, double x, double y, double tamanho = 5.5,
                  bool negrito = false) {
    TRLabel* l = b_->AddLabel(legenda, mm(x), mm(y));
    // A caption without a name stays nameless, so Label cannot find it; name those that the
    // filling has to change or move.
    l->Name = nome.isEmpty() ? QString() : nome + s_;
    l->SetFontSize(tamanho);
    l->SetBold(negrito);
    SemLigaduras(l->Font);
    return l;
  }
  // A caption whose right edge is the slip's right edge.
  TRLabel* Direita(const QString& legenda, double y, double tamanho) {
    // A box from 110 to 190 mm, with the text set against its right side.
    TRLabel* l = Rotulo(QString(), legenda, kLargura - 80, y, tamanho);
    l->Width = mm(80);
    l->Alignment = TAlignment::taRightJustify;
    return l;
  }
  TRLabel* Texto(const QString& nome, double x, double y, double w, double tamanho = 7.5, bool negrito = false,
                 TAlignment alinhamento = TAlignment::taLeftJustify) {
    TRLabel* l = b_->AddLabel(QString(), mm(x), mm(y));
    l->Name = nome + s_;
    // With AutoSize off the width is a real limit, which CaberNaCaixa later uses to shrink or cut
    // the text.
    l->AutoSize = false;
    l->Width = mm(w);
    l->Height = mm(3.6);
    l->SetFontSize(tamanho);
    l->SetBold(negrito);
    l->Alignment = alinhamento;
    SemLigaduras(l->Font);
    return l;
  }
  // A framed box: caption at its top left corner, the value below it.
  TRLabel* Campo(const QString& nome, const QString& legenda, double x, double y, double w, double h,
                 TAlignment alinhamento = TAlignment::taLeftJustify, bool negrito = false,
                 const QString& nomeLegenda = QString()) {
    Caixa(x, y, w, h);
    Rotulo(nomeLegenda, legenda, x + 0.8, y + 0.4);
    return Texto(nome, x + 0.8, y + h - 4.2, w - 1.6, 7.5, negrito, alinhamento);
  }
  TRMemo* Memo(const QString& nome, double x, double y, double w, double h) {
    TRMemo* m = b_->AddMemo(mm(x), mm(y), mm(w), mm(h));
    m->Name = nome + s_;
    m->Stretch = false;
    m->SetFontSize(7.5);
    SemLigaduras(m->Font);
    return m;
  }
  TRImage* Imagem(const QString& nome, const QImage& img, double x, double y, double w, double h) {
    TRImage* i = b_->AddImage(mm(x), mm(y), mm(w), mm(h));
    // The name is taken whole, with no band suffix added, because the logo names carry their own.
    i->Name = nome;
    i->Picture = img;
    i->Stretch = true;
    i->KeepAspectRatio = true;
    // Hidden until a caller or the filling turns it on; with the bank logos stacked in one place,
    // just the right one may show.
    i->Visible = false;
    return i;
  }

 private:
  TReportBand* b_;
  QString s_;
};

// Header row: bank name (or logo), bank code box, and the right-hand text of the band.
void Cabecalho(Construtor& c, TTipoFormBoleto tipo, Banda banda) {
  // The name takes the same corner as the logos, so CabecalhoBanco has to decide what is seen
  // there.
  TRLabel* nome = c.Texto(QStringLiteral("txtNomeBanco"), 0, kTopoCabecalho + 3.5, kLarguraLogo, 10, true);
  nome->Height = mm(6);
  const int ib = IndiceBanda(banda);
  const double yl = kTopoCabecalho + 0.5;
  if (tipo == TTipoFormBoleto::Boleto || tipo == TTipoFormBoleto::BoletoSemRegistro) {
    // The pictures of the banks in kLogos are laid over one another at the same spot, hidden, and
    // the filling shows the one of the title's bank. That lets one form layout serve many banks.
    for (const LogoTBoleto& l : kLogos) {
      // CabecalhoBanco skips the same entries, since Imagem throws for a picture that was not
      // created.
      if (!*l.nomes[ib]) continue;
      c.Imagem(QString::fromLatin1(l.nomes[ib]), LogoBanco(QString::fromLatin1(l.banco), QString::fromUtf8(l.nomeCurto)),
               0, yl, kLarguraLogo, 9);
    }
  } else if (tipo == TTipoFormBoleto::Boleto021) {
    // This form and the one in the next branch serve a single bank each, so their one logo is made
    // visible here and CabecalhoBanco leaves it alone.
    static const char* nomes[4] = {"imgNomeBancoBanestes1", "imgNomeBancoBanestes2", "imgNomeBancoBanestes3",
                                   "imgNomeBancoEntregaBanestes"};
    c.Imagem(QString::fromLatin1(nomes[ib]), LogoBanco(QStringLiteral("021"), QStringLiteral("Banestes")), 0, yl,
             kLarguraLogo, 9)->Visible = true;
  } else {
    static const char* nomes[4] = {"imgNomeBanco", "imgNomeBanco2", "imgNomeBanco3", "imgNomeBancoEntrega"};
    c.Imagem(QString::fromLatin1(nomes[ib]), LogoBanco(QStringLiteral("104"), QStringLiteral("CAIXA")), 0, yl,
             kLarguraLogo, 9)->Visible = true;
  }
  // Bank code between two heavy bars.
  TRLabel* codigo = c.Texto(QStringLiteral("txtCodigoBanco"), kLarguraLogo, kTopoCabecalho + 3, kLarguraCodigo, 13,
                            true, TAlignment::taCenter);
  codigo->Height = mm(6.5);
  // The bars stand at 44 and 63 mm and run from 4.5 to 13 mm down, where they meet the rule drawn
  // next.
  for (double x : {kLarguraLogo, kLarguraLogo + kLarguraCodigo}) c.Barra(x, kTopoCabecalho + 1.5, kAlturaCabecalho - 1.5);
  c.Linha(0, kTopoCabecalho + kAlturaCabecalho, kLargura);
}

// The rows of the payer, registration and compensation bands. Returns the height used.
double CorpoBoleto(Construtor& c, TTipoFormBoleto tipo, Banda banda) {
  const bool semRegistro = tipo == TTipoFormBoleto::BoletoSemRegistro;
  // The CIP box exists in these two forms alone, which is why PreencherBanda asks Tem before
  // setting it.
  const bool cip = tipo == TTipoFormBoleto::Boleto || tipo == TTipoFormBoleto::Boleto021;
  const double xr = kColunaDireita, wr = kLargura - kColunaDireita;
  const auto dir = TAlignment::taRightJustify;
  // y is the top of the row being laid out and moves down row by row. It starts at 13 and, after
  // rows of 7.5, 10, 7.5, 7.5, 37.5 and 15, ends at 98.
  double y = kTopoCabecalho + kAlturaCabecalho;

  c.Campo(QStringLiteral("txtLocalPagamento"), QStringLiteral("Local de Pagamento"), 0, y, xr, kLinha,
          TAlignment::taLeftJustify, false, QStringLiteral("lblLocalPagamento"));
  c.Campo(QStringLiteral("txtVencimento"), QStringLiteral("Vencimento"), xr, y, wr, kLinha, dir, true);
  y += kLinha;

  // Beneficiary: the name beside its caption with the address below, or the name alone below it.
  const double hCedente = 10.0;
  c.Caixa(0, y, xr, hCedente);
  // Named because LayoutEndereco places the name and the address relative to this caption.
  c.Rotulo(QStringLiteral("lblCedente"), QStringLiteral("Beneficiário"), 0.8, y + 0.4);
  c.Texto(QStringLiteral("txtCedente"), 0.8, y + 3.0, xr - 1.6);
  // The registration and compensation bands of this form show no address, and PreencherBanda sets
  // these two boxes for the payer band alone.
  if (semRegistro && banda == Banda::Pagador) {
    c.Texto(QStringLiteral("txtCedenteRuaNumeroComplementoBairro"), 0.8, y + 5.9, xr - 1.6, 6.5);
    c.Texto(QStringLiteral("txtCedenteCEPEstado"), 0.8, y + 5.9 + 3.0, xr - 1.6, 6.5)->Top = mm(y + 7.4);
  } else if (!semRegistro) {
    // LayoutEndereco needs this box in the three bands, and runs for the forms that have it.
    c.Texto(QStringLiteral("txtEnderecoCedente"), 0.8, y + 6.0, xr - 1.6, 6.5);
  }
  c.Campo(QStringLiteral("txtAgenciaCodigoCedente"), QStringLiteral("Agência/Código do Beneficiário"), xr, y, wr,
          hCedente, dir);
  y += hCedente;

  c.Campo(QStringLiteral("txtDataDocumento"), QStringLiteral("Data do Documento"), 0, y, 28, kLinha);
  c.Campo(QStringLiteral("txtNumeroDocumento"), QStringLiteral("Nº do Documento"), 28, y, 37, kLinha);
  c.Campo(QStringLiteral("txtEspecieDocumento"), QStringLiteral("Espécie Doc."), 65, y, 20, kLinha);
  c.Campo(QStringLiteral("txtAceite"), QStringLiteral("Aceite"), 85, y, 15, kLinha);
  c.Campo(QStringLiteral("txtDataProcessamento"), QStringLiteral("Data do Processamento"), 100, y, 40, kLinha);
  c.Campo(QStringLiteral("txtNossoNumero"), QStringLiteral("Nosso Número"), xr, y, wr, kLinha, dir);
  y += kLinha;

  // Without the CIP box this one takes its 15 mm as well, so Carteira starts at 40 in both cases.
  c.Campo(QStringLiteral("txtUsoBanco"), QStringLiteral("Uso do Banco"), 0, y, cip ? 25 : 40, kLinha);
  if (cip) c.Campo(QStringLiteral("txtCIP"), QStringLiteral("CIP"), 25, y, 15, kLinha);
  c.Campo(QStringLiteral("txtCarteira"), QStringLiteral("Carteira"), 40, y, 20, kLinha);
  c.Campo(QStringLiteral("txtEspecie"), QStringLiteral("Espécie"), 60, y, 20, kLinha);
  // Parcela and Quantidade share one place. PreencherBanda follows the same split, setting
  // txtParcela for this form and asking Tem for the other.
  if (semRegistro && banda != Banda::Entrega)
    c.Campo(QStringLiteral("txtParcela"), QStringLiteral("Parcela"), 80, y, 30, kLinha);
  else
    c.Campo(QStringLiteral("txtQuantidade"), QStringLiteral("Quantidade"), 80, y, 30, kLinha);
  c.Campo(QStringLiteral("txtValorMoeda"), QStringLiteral("Valor"), 110, y, 30, kLinha);
  c.Campo(QStringLiteral("txtValorDocumento"), QStringLiteral("(=) Valor do Documento"), xr, y, wr, kLinha, dir, true);
  y += kLinha;

  // Instructions on the left; the deductions and additions in the right-hand column.
  const double hInstrucoes = 5 * kLinha;
  // Five rows high, to end level with the five value boxes on the right.
  c.Caixa(0, y, xr, hInstrucoes);
  // The caption is empty until PreencherBanda sets its sentence. That can be long, so the width is
  // fixed and CaberNaCaixa may shrink it.
  TRLabel* li = c.Rotulo(QStringLiteral("lblInstrucoes"), QString(), 0.8, y + 0.4);
  li->AutoSize = false;
  li->Width = mm(xr - 1.6);
  li->Height = mm(2.8);
  c.Memo(QStringLiteral("txtInstrucoes"), 0.8, y + 3.4, xr - 1.6, hInstrucoes - 4.0);
  // Top to bottom in the right-hand column. The two captions with a name are those that
  // PreencherBanda blanks for unregistered titles of bank 341.
  const struct {
    const char* nome;
    const char* legenda;
    const char* nomeLegenda;
  } valores[] = {
      {"txtValorDescontoAbatimento", "(-) Desconto/Abatimento", ""},
      {"txtValorDescontoAbatimentoB", "(-) Outras Deduções", "lblValorDescontoAbatimentoB"},
      {"txtValorMoraMulta", "(+) Mora/Multa", ""},
      {"txtValorMoraMultaB", "(+) Outros Acréscimos", "lblValorMoraMultaB"},
      {"txtValorCobrado", "(=) Valor Cobrado", ""},
  };
  for (const auto& v : valores) {
    c.Campo(QString::fromLatin1(v.nome), QString::fromUtf8(v.legenda), xr, y, wr, kLinha, dir, false,
            QString::fromLatin1(v.nomeLegenda));
    y += kLinha;
  }

  // Payer, its tax number and address; the write-off code at the bottom right; the guarantor.
  const double hSacado = 15.0;
  c.Caixa(0, y, kLargura, hSacado);
  c.Rotulo(QString(), QStringLiteral("Pagador"), 0.8, y + 0.4);
  c.Texto(QStringLiteral("txtSacado"), 12, y + 0.8, 110, 7.5, true);
  c.Texto(QStringLiteral("txtSacadoCPFCNPJ"), 124, y + 0.8, 64);
  c.Texto(QStringLiteral("txtSacadoRuaNumeroComplemento"), 12, y + 4.3, 140);
  c.Texto(QStringLiteral("txtSacadoCEPBairroCidadeEstado"), 12, y + 7.8, 140);
  c.Rotulo(QString(), QStringLiteral("Cód. Baixa"), 145, y + 11.2);
  c.Texto(QStringLiteral("txtCodigoBaixa"), 156, y + 10.8, 32, 7.5, false, dir);
  c.Rotulo(QStringLiteral("lblSacadorAvalista"), QStringLiteral("Sacador/Avalista"), 0.8, y + 11.2);
  c.Texto(QStringLiteral("txtSacadorAvalista"), 18, y + 10.8, 80);
  c.Texto(QStringLiteral("txtSacadorAvalistaCNPJ"), 99, y + 10.8, 45);
  // Lies under the payer's box and does not add to y; the strip there also holds the caption that
  // the constructor sets at the right.
  if (tipo == TTipoFormBoleto::Boleto021 && banda != Banda::Entrega) {
    // "1", "2", "3" after the key's name, one per band.
    TRLabel* chave = c.Texto(QStringLiteral("txtChaveASBACE"), 0.8, y + hSacado + 0.6, 110, 7);
    // Replaces the name given by Texto: the payer band's suffix is nothing, but this field counts
    // its bands from 1, as PreencherBanda does when it sets it.
    chave->Name = QStringLiteral("txtChaveASBACE") +
                  QString::number(banda == Banda::Pagador ? 1 : banda == Banda::Registro ? 2 : 3);
  }
  y += hSacado;
  return y;
}

// The delivery receipt band.
double CorpoEntrega(Construtor& c) {
  // The rows span the full 190 mm: 100 + 45 + 45, then 100 + 30 + 25 + 12 + 23, then 155 + 35. The
  // height used is 13 + 3 * 7.5 + 14, or 49.5.
  const auto dir = TAlignment::taRightJustify;
  double y = kTopoCabecalho + kAlturaCabecalho;
  c.Campo(QStringLiteral("txtCedente"), QStringLiteral("Beneficiário"), 0, y, 100, kLinha);
  c.Campo(QStringLiteral("txtAgenciaCodigoCedente"), QStringLiteral("Agência/Código do Beneficiário"), 100, y, 45,
          kLinha, dir);
  c.Campo(QStringLiteral("txtNossoNumero"), QStringLiteral("Nosso Número"), 145, y, 45, kLinha, dir);
  y += kLinha;
  c.Campo(QStringLiteral("txtSacado"), QStringLiteral("Pagador"), 0, y, 100, kLinha);
  c.Campo(QStringLiteral("txtNumeroDocumento"), QStringLiteral("Nº do Documento"), 100, y, 30, kLinha);
  c.Campo(QStringLiteral("txtVencimento"), QStringLiteral("Vencimento"), 130, y, 25, kLinha, dir, true);
  c.Campo(QStringLiteral("txtEspecie"), QStringLiteral("Espécie"), 155, y, 12, kLinha);
  c.Campo(QStringLiteral("txtValorDocumento"), QStringLiteral("Valor do Documento"), 167, y, 23, kLinha, dir, true);
  y += kLinha;
  c.Campo(QStringLiteral("txtLocalPagamento"), QStringLiteral("Local de Pagamento"), 0, y, 155, kLinha,
          TAlignment::taLeftJustify, false, QStringLiteral("lblLocalPagamento"));
  c.Campo(QStringLiteral("txtDataProcessamento"), QStringLiteral("Data do Processamento"), 155, y, 35, kLinha);
  y += kLinha;
  // Reasons for non-delivery, then the receipt date, signature and deliverer.
  const double hMotivos = 14.0;
  c.Caixa(0, y, 110, hMotivos);
  c.Rotulo(QString(), QStringLiteral("Motivos de não entrega (para uso do entregador)"), 0.8, y + 0.4);
  const char* motivos[] = {"(  ) Mudou-se",       "(  ) Recusado",       "(  ) Desconhecido",
                           "(  ) Ausente",        "(  ) Não Procurado",  "(  ) Endereço insuficiente",
                           "(  ) Não existe n. indicado", "(  ) Falecido", "(  ) Outros(anotar no verso)"};
  // Three to a row, filled from left to right: i of 4 lands in column 1 of row 1, at 37.5 mm
  // across and 6.9 mm below the top of the box.
  for (int i = 0; i < 9; ++i)
    c.Rotulo(QString(), QString::fromUtf8(motivos[i]), 1.5 + (i % 3) * 36.0, y + 3.4 + (i / 3) * 3.5, 6.5);
  c.Campo(QStringLiteral("txtDataRecebimento"), QStringLiteral("Data do recebimento"), 110, y, 30, hMotivos / 2);
  c.Campo(QStringLiteral("txtAssinatura"), QStringLiteral("Assinatura do recebedor"), 140, y, 50, hMotivos / 2);
  c.Campo(QStringLiteral("txtEntregador"), QStringLiteral("Entregador"), 110, y + hMotivos / 2, 80, hMotivos / 2);
  y += hMotivos;
  return y;
}

// Dashed cut line at the bottom of a band.
double LinhaCorte(Construtor& c, double y) {
  c.Direita(QStringLiteral("Corte na linha pontilhada"), y + 1.0, 5.5);
  c.Linha(0, y + 4.0, kLargura, Qt::DashLine);
  // The dashes lie 1.5 mm above the returned height, so the delivery band comes to 49.5 + 5.5, or
  // 55 mm.
  return y + 5.5;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Form layout

TBoletoForm::TBoletoForm(TTipoFormBoleto tipo) : tipo_(tipo) {
  Name = tipo == TTipoFormBoleto::Boleto        ? QStringLiteral("TBoleto")
         : tipo == TTipoFormBoleto::Boleto021  ? QStringLiteral("TBoleto021")
         : tipo == TTipoFormBoleto::Boleto104  ? QStringLiteral("TBoleto104")
                                               : QStringLiteral("TBoletoSemRegistro");
  Page.PaperSize = rpt::TPaperSize::A4;
  Page.Orientation = rpt::TOrientation::Portrait;
  Page.LeftMarginMm = Page.RightMarginMm = 10.0;
  Page.TopMarginMm = Page.BottomMarginMm = 10.0;

  // Delivery receipt.
  QRBandComprovanteEntrega = TitleBand();
  QRBandComprovanteEntrega->Name = QStringLiteral("QRBandComprovanteEntrega");
  {
    Construtor c(QRBandComprovanteEntrega, Banda::Entrega);
    Cabecalho(c, tipo, Banda::Entrega);
    c.Rotulo(QStringLiteral("lblComprovanteEntrega"), QStringLiteral("Comprovante de Entrega"), 120,
             kTopoCabecalho + 4.5, 9, true);
    QRBandComprovanteEntrega->Height = mm(LinhaCorte(c, CorpoEntrega(c)));
  }

  // Payer's receipt and registration slip.
  rpt::TSubDetail* s1 = AddSubDetail(nullptr);
  s1->Name = QStringLiteral("QRSubDetail1");
  QRSubDetail1 = s1->Detail();
  QRSubDetail1->Name = QStringLiteral("QRSubDetail1");
  // Must be the second one added: Executar switches it on and off as SubDetail(1).
  rpt::TSubDetail* s2 = AddSubDetail(nullptr);
  s2->Name = QStringLiteral("QRFichaRegistro");
  QRFichaRegistro = s2->Detail();
  QRFichaRegistro->Name = QStringLiteral("QRFichaRegistro");
  // The two bands share a body and differ in the header's right-hand text; of the two, the payer
  // band alone can show the typed line.
  for (auto [banda, tipoBanda] : {std::pair{QRSubDetail1, Banda::Pagador}, std::pair{QRFichaRegistro, Banda::Registro}}) {
    Construtor c(banda, tipoBanda);
    Cabecalho(c, tipo, tipoBanda);
    if (tipoBanda == Banda::Pagador) {
      // This title begins at 150 mm, within the space of the typed line that spans 64 to 190, so
      // LinhaPagador shows one or the other, or moves the title.
      c.Rotulo(QStringLiteral("lblReciboSacado"), QStringLiteral("Recibo do Pagador"), 150, kTopoCabecalho + 4.5, 9,
               true);
      c.Rotulo(QStringLiteral("lblReciboPagador"), QStringLiteral("Recibo Pagador"), kLargura - 17, 0, 6.5, true);
      // Grows with its text, so CaberNaCaixa leaves the line as it is. TBoleto104 has its own name
      // for it, which LinhaPagador uses.
      c.Texto(tipo == TTipoFormBoleto::Boleto104 ? QStringLiteral("txtLinhaDigitavel4") : QStringLiteral("txtLinhaDigitavel"),
              64, kTopoCabecalho + 4.5, 126, 9, true, TAlignment::taRightJustify)
          ->AutoSize = true;
    } else {
      c.Rotulo(QStringLiteral("lblFichaRegistro"), QStringLiteral("Ficha de Registro"), 150, kTopoCabecalho + 4.5, 9, true);
    }
    const double y = CorpoBoleto(c, tipo, tipoBanda);
    c.Direita(QStringLiteral("Autenticação mecânica"), y + 0.6, 6);
    // 98 mm of body, 8 for the authentication strip and 5.5 for the cut line make 111.5.
    banda->Height = mm(LinhaCorte(c, y + 8.0));
  }

  // Compensation slip with typed line and bar code.
  bandDetalhe = SummaryBand();
  bandDetalhe->Name = QStringLiteral("bandDetalhe");
  {
    Construtor c(bandDetalhe, Banda::Compensacao);
    Cabecalho(c, tipo, Banda::Compensacao);
    // Becomes txtLinhaDigitavel3 through the band's suffix, the name that Executar fills.
    TRLabel* linha =
        c.Texto(QStringLiteral("txtLinhaDigitavel"), 64, kTopoCabecalho + 4.0, 126, 10, true, TAlignment::taRightJustify);
    linha->Height = mm(5.5);
    linha->AutoSize = true;   // the whole line, its right edge kept
    const double y = CorpoBoleto(c, tipo, Banda::Compensacao);
    c.Direita(QStringLiteral("Autenticação mecânica - Ficha de Compensação"), y + 0.6, 6.5);
    // Its width stays 0 and it is not shown: DesenharCodigoBarras takes its left, top and height
    // as the place of the bars. Unlike with Texto, the name is given here with its band number.
    TRImage* img = bandDetalhe->AddImage(mm(kMargemBarras), mm(y + 4.5), 0, mm(kAlturaBarras));
    img->Name = QStringLiteral("imgCodigoBarras3");
    img->Visible = false;   // the engine's picture; the bars themselves are drawn at print resolution
    bandDetalhe->Height = mm(y + 4.5 + kAlturaBarras + 5.0);
  }
  // The bars are drawn again from the code before the band prints.
  bandDetalhe->BeforePrint = [this](TReportBand&, bool&) { DesenharCodigoBarras(CodigoBarrasDesenhado); };
}

// Throws rather than answering null, so the callers use the result without a test. A field that
// some forms lack is asked for with Tem first.
TRLabel* TBoletoForm::Label(const QString& nome) const {
  auto* l = Find<TRLabel>(nome);
  if (!l) throw rtl::Exception(QStringLiteral("O formulário %1 não tem o campo %2").arg(Name, nome));
  return l;
}
TRMemo* TBoletoForm::Memo(const QString& nome) const {
  auto* l = Find<TRMemo>(nome);
  if (!l) throw rtl::Exception(QStringLiteral("O formulário %1 não tem o campo %2").arg(Name, nome));
  return l;
}
TRImage* TBoletoForm::Imagem(const QString& nome) const {
  auto* l = Find<TRImage>(nome);
  if (!l) throw rtl::Exception(QStringLiteral("O formulário %1 não tem a figura %2").arg(Name, nome));
  return l;
}

void TBoletoForm::DesenharCodigoBarras(const QString& codigo) {
  // This runs once in the filling and again before the band prints, so it must give the same
  // result when repeated: the bars of the last run are removed first.
  for (rpt::TReportComponent* b : barras_) bandDetalhe->Remove(b);
  barras_.clear();
  LargurasBarras.clear();
  // codigo may be this very member, as in the call before printing; assigning a QString to itself
  // changes nothing.
  CodigoBarrasDesenhado = codigo;
  const QString elementos = CodificarBarras(codigo);
  TRImage* img = Imagem(QStringLiteral("imgCodigoBarras3"));
  // With no code, or one that CodificarBarras answers with Erro, the band is left without bars and
  // LargurasBarras stays empty.
  if (codigo.isEmpty() || elementos == QLatin1StringView("Erro")) return;
  const double estreito = mm(kElementoEstreito);
  double x = img->Left;
  // The elements alternate bar and space, starting with a bar. For 0100 from 8 mm: a bar of 0.26,
  // a space of 0.78, and the next bar at 9.04.
  for (int i = 0; i < elementos.size(); ++i) {
    const double w = elementos[i] == u'1' ? 3 * estreito : estreito;
    LargurasBarras.push_back(w);
    if (i % 2 == 0) {
      TRShape* barra = bandDetalhe->AddShape(TShapeType::stRectangle, x, img->Top, w, img->Height);
      barra->Filled = true;
      barra->BrushColor = Qt::black;
      // An outline would widen the bar and narrow the spaces beside it.
      barra->PenStyle = Qt::NoPen;
      barra->PenWidth = 0;
      barras_.push_back(barra);
    }
    // Moves for spaces as well, or the bars would close up.
    x += w;
  }
}

// Bands switched off take no room. With the payer band alone above it the slip starts at 10 +
// 111.5, or 121.5 mm; ImagemFichaCompensacao cuts the page there.
double TBoletoForm::TopoFichaCompensacaoMm() const {
  double y = Page.TopMarginMm;
  if (QRBandComprovanteEntrega->Enabled) y += rpt::unitsToMm(QRBandComprovanteEntrega->Height);
  y += rpt::unitsToMm(QRSubDetail1->Height);
  if (QRFichaRegistro->Enabled) y += rpt::unitsToMm(QRFichaRegistro->Height);
  return y;
}

// ---------------------------------------------------------------------------------------------
// Filling

namespace {

// A date of 0 means none and prints nothing, where formatting it would print a date.
QString Data(rtl::TDateTime d) { return d == 0 ? QString() : rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }
QString Valor(double v) { return rtl::FormatFloat(QStringLiteral("#,##0.00"), v); }
QString ValorRS(double v) { return rtl::FormatFloat(QStringLiteral("R$ #,##0.00"), v); }

// Step 2: a blank or zero our number is refused; one that is not a number (a blank inside it, a
// digit of another script such as a full-width one, a letter) fails to convert, naming the field.
void ConferirNossoNumero(const TztTitulo& t) {
  const QString msg = QStringLiteral("Nosso Número em branco ou Inválido (") + t.NossoNumero + QStringLiteral(")!");
  const QString numero = t.NossoNumero.trimmed();
  if (numero.isEmpty()) throw rtl::Exception(msg);
  bool zero = true;
  for (QChar c : numero) {
    // A single bad character is enough, so 000A fails here as not a number and not as zero.
    if (c < u'0' || c > u'9')
      throw rtl::EConvertError(QStringLiteral("O nosso número '%1' do título não é um número: corrija o campo Nº Título Banco com "
                                              "os algarismos de 0 a 9 somente, sem espaços.")
                                   .arg(numero));
    // Stays true while the characters are zeros: 000 is refused below, 001 passes.
    zero = zero && c == u'0';
  }
  if (zero) throw rtl::Exception(msg);
}

QStringList LinhasPadrao(const TztTitulo& t) {
  QStringList r;
  if (t.GeraObsevacaoPadraoVariaveis != 1) return r;
  if (t.DataProtesto != 0) r << QStringLiteral("Protestar em ") + Data(t.DataProtesto);
  // An abatement without its own date holds until the due date; a discount without one, next, gets
  // no date at all.
  if (t.ValorAbatimento != 0)
    r << QStringLiteral("Conceder abatimento de ") + ValorRS(t.ValorAbatimento) + QStringLiteral(" para pagamento até ") +
             Data(t.DataAbatimento != 0 ? t.DataAbatimento : t.DataVencimento);
  if (t.ValorDesconto != 0) {
    QString l = QStringLiteral("Conceder desconto de ") + ValorRS(t.ValorDesconto);
    if (t.DataDesconto != 0) l += QStringLiteral(" para pagamento até ") + Data(t.DataDesconto);
    r << l;
  }
  if (t.ValorMoraJuros != 0) {
    QString l = QStringLiteral("Cobrar juros de ") + ValorRS(t.ValorMoraJuros);
    l += t.DataMoraJuros != 0 ? QStringLiteral(" por dia de atraso para pagamento a partir de ") + Data(t.DataMoraJuros)
                              : QStringLiteral(" por dia de atraso");
    r << l;
  }
  return r;
}

// Every text stays inside its box: a text box too narrow for its text takes a smaller font, down to
// kMenorFonte, and then a free text (a name, an address, a caption) ends in an ellipsis; the
// instruction lines take a smaller font until they all fit their box, and the lines that fit in no
// size are dropped, so that the lines answered as printed are the lines printed. A tax number, a
// value or a code is never cut: its box takes a font as small as it needs, and a free text that ends
// in one (the beneficiary's name with its CNPJ) is cut before it.
constexpr double kMenorFonte = 5.0;
constexpr double kPassoFonte = 0.5;
constexpr double kMenorFonteInteira = 2.0;

// The boxes whose text may be cut: names, addresses, the place of payment and captions.
bool TextoLivre(const TRLabel& l) {
  static const char* const kLivres[] = {"txtCedente", "txtEnderecoCedente", "txtCedenteRuaNumeroComplementoBairro",
                                        "txtCedenteCEPEstado", "txtSacado", "txtSacadoRuaNumeroComplemento",
                                        "txtSacadoCEPBairroCidadeEstado", "txtSacadorAvalista", "txtLocalPagamento",
                                        "txtNomeBanco"};
  // Captions, named lbl or not named, may be cut, so a value that must stay whole needs a name
  // that begins with txt.
  if (!l.Name.startsWith(QLatin1StringView("txt"))) return true;
  for (const char* n : kLivres) {
    const QLatin1StringView nome(n);
    if (!l.Name.startsWith(nome)) continue;
    const QStringView sufixo = QStringView(l.Name).mid(nome.size());
    // What follows the name must be a band suffix. Otherwise txtSacado would also match
    // txtSacadoCPFCNPJ, and a tax number could be cut. txtSacadoRuaNumeroComplemento fails here on
    // txtSacado and matches later on its own entry.
    if (sufixo.isEmpty() || sufixo == u"2" || sufixo == u"3" || sufixo == u"Entrega") return true;
  }
  return false;
}

void ReduzAte(TRLabel& l, const QString& texto, double menor) {
  // Steps of half a point, stopping at menor even if the text is still too wide: from 7.5 down to
  // 5.0 there are five. The small tolerance keeps rounding from refusing the last step.
  while (rpt::TextWidth(l.Font, texto) > l.Width && l.Font.pointSizeF() - kPassoFonte >= menor - 1e-9)
    l.SetFontSize(l.Font.pointSizeF() - kPassoFonte);
}

// inteiro: how many characters at the end of the caption are never cut (all of them for a box that
// is not a free text).
void CaberNaCaixa(TRLabel& l, qsizetype inteiro) {
  if (l.AutoSize || l.Caption.isEmpty()) return;
  // From here on the two kinds differ by inteiro alone: a number or code keeps its whole length.
  if (!TextoLivre(l)) inteiro = l.Caption.size();
  inteiro = std::min(inteiro, l.Caption.size());
  ReduzAte(l, l.Caption, kMenorFonte);
  if (rpt::TextWidth(l.Font, l.Caption) <= l.Width) return;
  const QString reticencias = QString(QChar(0x2026));
  // The kept end is set apart before cutting, so that PADARIA CENTRAL with its CNPJ can become
  // PADARIA CEN, an ellipsis and the CNPJ unbroken.
  const QString fim = l.Caption.right(inteiro);
  QString texto = l.Caption.left(l.Caption.size() - inteiro);
  while (!texto.trimmed().isEmpty() && rpt::TextWidth(l.Font, texto.trimmed() + reticencias + fim) > l.Width) texto.chop(1);
  // A box with no free part has an empty texto and goes on to the smaller fonts below.
  if (!texto.trimmed().isEmpty()) {
    l.Caption = texto.trimmed() + reticencias + fim;
    return;
  }
  // Nothing of the free part fits beside what is kept whole: that alone, in the font it needs.
  l.Caption = inteiro == l.Caption.size() ? l.Caption : fim.trimmed();
  // Goes below the usual smallest font, down to 2 points, and accepts what is left then.
  ReduzAte(l, l.Caption, kMenorFonteInteira);
}

int LinhasImpressas(const TRMemo& m, const QStringList& linhas) {
  int n = 0;
  // Wrapping depends on the font, so the count is taken afresh after each change of size.
  for (const QString& linha : linhas) n += static_cast<int>(rpt::WrapText(linha, m.Font, m.Width).size());
  return n;
}

void CaberNaCaixa(TRMemo& m) {
  if (m.Lines.isEmpty()) return;
  // Whole lines that fit in the height with the current font. The tiny addition keeps a quotient
  // that comes out just below a whole number from losing a line.
  const auto cabem = [&m] { return static_cast<int>(m.Height / rpt::LineHeight(m.Font) + 1e-6); };
  // First the font shrinks; lines are dropped from the end only at the smallest size. So what
  // matters most should come first in the list, and GerarPDF can read back what was printed.
  while (LinhasImpressas(m, m.Lines) > cabem() && m.Font.pointSizeF() - kPassoFonte >= kMenorFonte - 1e-9)
    m.SetFontSize(m.Font.pointSizeF() - kPassoFonte);
  while (!m.Lines.isEmpty() && LinhasImpressas(m, m.Lines) > cabem()) m.Lines.removeLast();
}

// inteiros: the boxes whose caption ends in a part never cut, and that part's length.
void CaberNasCaixas(TBoletoForm& f, const QHash<const TRLabel*, qsizetype>& inteiros) {
  for (TReportBand* banda : {f.QRBandComprovanteEntrega, f.QRSubDetail1, f.QRFichaRegistro, f.bandDetalhe}) {
    if (!banda) continue;
    for (int i = 0; i < banda->ComponentCount(); ++i) {
      rpt::TReportComponent* c = banda->Component(i);
      // A label without an entry gets 0: nothing at its end is kept by force.
      if (auto* l = dynamic_cast<TRLabel*>(c)) CaberNaCaixa(*l, inteiros.value(l, 0));
      else if (auto* m = dynamic_cast<TRMemo*>(c)) CaberNaCaixa(*m);
    }
  }
}

QStringList Instrucoes(const TztTitulo& t) {
  QStringList r;
  for (int i = 0; i < t.Instrucoes.Count(); ++i) r << t.Instrucoes[i];
  return r;
}

QString EnderecoBeneficiario(const TztCedente& c) {
  const TztEndereco& e = c.Endereco();
  return e.Rua + QStringLiteral(", ") + e.Numero + QStringLiteral(" - ") + e.CEP() + u' ' + e.Bairro + u' ' + e.Cidade +
         u' ' + e.Estado();
}

QStringList LinhasInstrucao(const TztTitulo& t, TTipoFormBoleto tipo) {
  const QString banco = t.Cedente().ContaBancaria().Banco.Codigo();
  const bool cedido = t.Cedente().ContaBancaria().BancoCorrespondente == QLatin1StringView("320");
  QStringList r;
  // For bank 329 on TBoleto the title's own instructions go ahead of the standard lines; elsewhere
  // they follow. The order counts, since CaberNaCaixa drops lines from the end.
  if (tipo == TTipoFormBoleto::Boleto && banco == QLatin1StringView("329")) r << Instrucoes(t);
  r << LinhasPadrao(t);
  if (!(tipo == TTipoFormBoleto::Boleto && banco == QLatin1StringView("329"))) r << Instrucoes(t);
  // Lines for a title ceded to correspondent 320: notice, name with tax number, address.
  // TBoletoSemRegistro leaves out the notice and TBoleto021 the whole group.
  if (cedido && tipo != TTipoFormBoleto::Boleto021) {
    if (tipo != TTipoFormBoleto::BoletoSemRegistro) {
      r << QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a ") + t.Cedente().RazaoSocial;
      r << t.Cedente().RazaoSocial + QStringLiteral(" CNPJ: ") + t.Cedente().NumeroCPFCGC;
    } else {
      r << t.Cedente().RazaoSocial + QStringLiteral("CNPJ: ") + t.Cedente().NumeroCPFCGC;
    }
    r << EnderecoBeneficiario(t.Cedente());
  }
  return r;
}

// The payer's tax number with its caption; nothing when there is none (no empty mask).
QString DocumentoSacado(const TztPessoa& p) {
  if (p.NumeroCPFCGC.trimmed().isEmpty()) return QString();
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      return QStringLiteral("CPF: ") + FormatarMascara(QStringLiteral("!000\\.000\\.000\\-00;0; "), p.NumeroCPFCGC);
    case tiPessoaJuridica:
      return QStringLiteral("CNPJ: ") + FormatarMascara(QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; "), p.NumeroCPFCGC);
    default: return p.NumeroCPFCGC;
  }
}

// The parts of an address line that have something, joined by their separators: an empty address
// prints nothing, not a stray "," or "-".
QString Junta(std::initializer_list<std::pair<QString, QString>> partes) {
  QString r;
  for (const auto& [separador, parte] : partes) {
    // The test ignores blanks, but the part itself is added as it came.
    if (parte.trimmed().isEmpty()) continue;
    // A separator goes in only between two parts that print: with no street, number 12 gives 12,
    // and a street with a complement but no number gets the three blanks and no comma.
    if (!r.isEmpty()) r += separador;
    r += parte;
  }
  return r;
}

QString RuaSacado(const TztEndereco& e) {
  return Junta({{QString(), e.Rua}, {QStringLiteral(", "), e.Numero}, {QStringLiteral("   "), e.Complemento}});
}

QString CidadeSacado(const TztEndereco& e) {
  const QString cep = e.CEP().trimmed().isEmpty() ? QString() : FormatarMascara(QStringLiteral("00000-000;0; "), e.CEP());
  const QString quatro(4, QLatin1Char(' '));
  return Junta({{QString(), cep}, {quatro, e.Bairro}, {quatro, e.Cidade}, {quatro, e.Estado()}});
}

bool Em(const QString& v, std::initializer_list<const char*> lista) {
  for (const char* x : lista)
    if (v == QLatin1StringView(x)) return true;
  return false;
}

class Preenchimento {
 public:
  // Holds references to the form and the title and a pointer to the account inside the title, so
  // both must outlive it. It is made for one filling: PreencherBoleto builds it, calls Executar
  // and drops it.
  Preenchimento(TBoletoForm& f, TztTitulo& t) : f_(f), t_(t), tipo_(f.Tipo()) {
    conta_ = &t.Cedente().ContaBancaria();
    banco_ = conta_->Banco.Codigo();
    correspondente_ = conta_->BancoCorrespondente;
  }

  void Executar() {
    // Steps 1 to 3: the five bank-dependent boxes.
    ConferirNossoNumero(t_);
    // Comes after the check of our number, so a title refused there leaves the form untouched. The
    // five texts are outputs, filled in by the title.
    t_.TextosBoleto(agencia_, nosso_, carteira_, especie_, uso_);
    // This form prints the number as the title holds it, in place of the text from TextosBoleto.
    if (tipo_ == TTipoFormBoleto::BoletoSemRegistro) nosso_ = t_.NossoNumero;
    nomeBanco_ = conta_->Banco.Nome();
    // Step 4.
    linhas_ = LinhasInstrucao(t_, tipo_);
    // Step 5.
    f_.Title = tipo_ == TTipoFormBoleto::BoletoSemRegistro
                   ? QStringLiteral("Cobrança - ") + t_.NumeroDocumento + QStringLiteral(" - ") + nomeBanco_ +
                         QStringLiteral(" - Sacado: ") + t_.Sacado.Nome
                   : QStringLiteral(" Cobrança - ") + t_.NumeroDocumento + QStringLiteral("  ") + nomeBanco_ +
                         QStringLiteral(" - Sacado: ") + t_.Sacado.Nome;
    // Step 6: the bands.
    f_.QRBandComprovanteEntrega->Enabled = t_.ImprimeComprovanteEntrega == aSim;
    // Settled before the bands are filled, since the tests below skip a band that is off.
    f_.QRFichaRegistro->Enabled = t_.ImprimeFichaRegistro == tSim;
    // The sub-detail behind the band follows it; 1 is its place in the order of the constructor.
    f_.SubDetail(1)->Enabled = f_.QRFichaRegistro->Enabled;
    // Kept to the end of the method, because both the texts and the picture come from it.
    const std::unique_ptr<TztCobCodBar> codigo = t_.CodigoBarra();
    codigoBarras_ = codigo->Codigo;
    linhaDigitavel_ = codigo->LinhaDigitavel();
    PreencherBanda(Banda::Pagador);
    if (f_.QRFichaRegistro->Enabled) PreencherBanda(Banda::Registro);
    if (f_.QRBandComprovanteEntrega->Enabled) Entrega();
    PreencherBanda(Banda::Compensacao);
    // Step 7.
    f_.Label(QStringLiteral("txtLinhaDigitavel3"))->Caption = linhaDigitavel_;
    f_.Imagem(QStringLiteral("imgCodigoBarras3"))->Picture = codigo->Imagem();
    f_.DesenharCodigoBarras(codigoBarras_);
    // Must stay last: it measures the final captions, fonts and widths, and LayoutEndereco changes
    // widths as well.
    CaberNasCaixas(f_, inteiros_);
  }

 private:
  // Throws for a name that the form lacks, so a box found in some forms only must be guarded.
  TRLabel* L(const QString& nome, const QString& s) { return f_.Label(nome + s); }
  void Set(const QString& nome, const QString& s, const QString& v) { L(nome, s)->Caption = v; }

  // The bank exceptions that ask this hold for these two forms and not for those of banks 021 and
  // 104.
  bool EhBoleto() const { return tipo_ == TTipoFormBoleto::Boleto || tipo_ == TTipoFormBoleto::BoletoSemRegistro; }

  // The beneficiary's name, with its CNPJ after it where the form shows that (the CNPJ part, kept
  // whole when the name is cut, has its length in cnpj).
  QString NomeCedente(bool comCorrespondente637, qsizetype& cnpj) const {
    QString n = t_.Cedente().Nome.toUpper();
    cnpj = 0;
    // This return comes before the tax number, so cnpj stays 0 and the name may be cut right to
    // its end.
    if (correspondente_ == QLatin1StringView("707")) return n + QStringLiteral(" / BANCO DAYCOVAL S.A");
    if (comCorrespondente637 && !t_.Cedente().NumeroCPFCGC.isEmpty()) {
      // The six blanks in front count in the length, so they stay when the name is cut: with 14
      // digits, 26 characters are kept.
      const QString parte = QStringLiteral("      CNPJ: ") + t_.Cedente().NumeroCPFCGC;
      cnpj = parte.size();
      n += parte;
    }
    return n;
  }

  // Bank name box, logos, bank code and the place-of-payment caption of a band.
  void CabecalhoBanco(Banda b) {
    const QString s = Sufixo(b);
    TRLabel* nome = L(QStringLiteral("txtNomeBanco"), s);
    nome->Caption = nomeBanco_;
    nome->SetFontSize(10);
    TRLabel* codigo = L(QStringLiteral("txtCodigoBanco"), s);
    TRLabel* legenda = L(QStringLiteral("lblLocalPagamento"), s);
    const bool entrega = b == Banda::Entrega;
    if (tipo_ == TTipoFormBoleto::Boleto021 || tipo_ == TTipoFormBoleto::Boleto104) {
      // The logo fixed in the layout stands for the name, so the text box is emptied and hidden.
      nome->Caption.clear();
      nome->Visible = false;
      codigo->Caption = banco_ + u'-' + conta_->Banco.Digito();
      if (tipo_ == TTipoFormBoleto::Boleto104)
        legenda->Caption = QStringLiteral("Local de Pagamento");
      else
        legenda->Caption = entrega ? QStringLiteral("Local de Pagamento")
                                   : QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)");
      // These forms do not have the pictures of kLogos, and looking one up further on would throw.
      return;
    }
    // Rule 1: every logo emptied; the bank's own put back.
    TRImage* logo = nullptr;
    for (const LogoTBoleto& l : kLogos) {
      const char* n = l.nomes[IndiceBanda(b)];
      if (!*n) continue;
      TRImage* img = f_.Imagem(QString::fromLatin1(n));
      // A form filled a second time may still show another bank's logo.
      img->Visible = false;
      if (banco_ == QLatin1StringView(l.banco)) logo = img;
    }
    // Does nothing for a bank without a picture in this band. frente puts the logo above what
    // shares its corner.
    auto mostrar = [&](bool frente) {
      if (!logo) return;
      logo->Visible = true;
      if (frente) logo->BringToFront();
    };
    if (Em(banco_, {"033", "246", "212"})) {
      if (!entrega) {
        nome->SetFontSize(15);
        mostrar(false);
        nome->Caption.clear();
      } else if (banco_ == QLatin1StringView("033")) {
        nome->SetFontSize(15);
      } else {
        mostrar(banco_ == QLatin1StringView("212"));
        nome->Caption.clear();
      }
    } else if (Em(banco_, {"399", "356"})) {
      // The name is kept along with the logo, so for 356 the place-of-payment caption below still
      // ends in it.
      mostrar(false);
    } else if (Em(banco_, {"748", "341", "653", "756", "643", "329", "604", "457", "094"}) ||
               (!entrega && Em(banco_, {"707", "224"}))) {
      mostrar(Em(banco_, {"748", "756", "707", "224", "643", "329", "604", "457", "094"}));
      nome->Caption.clear();
    } else if (entrega && Em(banco_, {"707", "224"})) {
      nome->Caption.clear();
    } else {
      // Banks without a picture print their name, in 8 points for 004. The name still in the box
      // is also what the caption of rule 8 takes up.
      nome->SetFontSize(banco_ == QLatin1StringView("004") ? 8 : 10);
    }
    // Rule 7: the bank code box.
    if (banco_ == QLatin1StringView("237") && correspondente_ == QLatin1StringView("229"))
      codigo->Caption = QStringLiteral("237-2");
    else if (banco_ == QLatin1StringView("094"))
      codigo->Caption = QStringLiteral("094-1");
    else if (banco_ == QLatin1StringView("748"))
      codigo->Caption = QStringLiteral("748-X");
    else if (banco_ == QLatin1StringView("237") && correspondente_ == QLatin1StringView("707"))
      codigo->Caption = QStringLiteral("237-4");
    else if (banco_ == QLatin1StringView("329"))
      codigo->Caption = QStringLiteral("329-8");
    else
      codigo->Caption = banco_ + u'-' + conta_->Banco.Digito();
    // Rule 8: the place-of-payment caption.
    if (banco_ == QLatin1StringView("341"))
      legenda->Caption = QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
    else if (banco_ == QLatin1StringView("399"))
      legenda->Caption = QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
    else if (banco_ == QLatin1StringView("409"))
      legenda->Caption = QStringLiteral("Local de Pagamento:   Até o vencimento pagável em qualquer Banco.");
    else if (Em(banco_, {"001", "329"}) ||
             (banco_ == QLatin1StringView("237") && Em(correspondente_, {"229", "707"})))
      legenda->Caption = QStringLiteral("Local de Pagamento");
    else
      legenda->Caption = QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer Agência ") +
                         nome->Caption + u')';
  }

  QString LocalPagamento() const {
    // Bank 409 keeps the text as it was typed on these two forms; elsewhere it is put in capitals.
    return banco_ == QLatin1StringView("409") && EhBoleto() ? t_.LocalPagamento : t_.LocalPagamento.toUpper();
  }

  QString Moeda() const {
    return EhBoleto() && banco_ == QLatin1StringView("399") ? QStringLiteral("REAL") : QStringLiteral("R$");
  }

  void PreencherBanda(Banda b) {
    const QString s = Sufixo(b);
    const bool semRegistro = tipo_ == TTipoFormBoleto::BoletoSemRegistro;
    CabecalhoBanco(b);
    TRLabel* local = L(QStringLiteral("txtLocalPagamento"), s);
    local->Caption = LocalPagamento();
    // Set at each filling, so CaberNaCaixa starts from full size and not from what an earlier
    // title needed.
    local->SetFontSize(EhBoleto() && banco_ == QLatin1StringView("001") ? 7 : 8);
    Set(QStringLiteral("txtVencimento"), s, Data(t_.DataVencimento));

    // Beneficiary and its address.
    const bool nomeComCnpj = tipo_ == TTipoFormBoleto::Boleto021 ? b == Banda::Registro : true;
    qsizetype cnpj = 0;
    QString cedente = tipo_ == TTipoFormBoleto::Boleto021 && b != Banda::Registro
                          ? t_.Cedente().Nome.toUpper()
                          : NomeCedente(nomeComCnpj && (semRegistro || correspondente_ == QLatin1StringView("637")), cnpj);
    Set(QStringLiteral("txtCedente"), s, cedente);
    // Remembered for CaberNasCaixas, which then cuts the name before this part.
    if (cnpj > 0) inteiros_.insert(L(QStringLiteral("txtCedente"), s), cnpj);
    if (semRegistro) {
      // These two boxes exist in the payer band alone, hence the empty suffix.
      if (b == Banda::Pagador) {
        // The box shows the street field as it is, and the next one the complement, whatever their
        // names say.
        Set(QStringLiteral("txtCedenteRuaNumeroComplementoBairro"), QString(), t_.Cedente().Endereco().Rua);
        Set(QStringLiteral("txtCedenteCEPEstado"), QString(), t_.Cedente().Endereco().Complemento);
      }
    } else {
      LayoutEndereco(b);
    }

    Set(QStringLiteral("txtAgenciaCodigoCedente"), s, agencia_);
    Set(QStringLiteral("txtDataDocumento"), s, Data(t_.DataDocumento));
    Set(QStringLiteral("txtNumeroDocumento"), s, t_.NumeroDocumento);
    if (f_.Tem(QStringLiteral("txtCIP") + s)) Set(QStringLiteral("txtCIP"), s, conta_->CIP);
    Set(QStringLiteral("txtEspecieDocumento"), s,
        semRegistro ? QString() : (EhBoleto() && banco_ == QLatin1StringView("399") ? QStringLiteral("PD") : especie_));
    Set(QStringLiteral("txtAceite"), s, semRegistro ? QString() : (t_.AceiteDocumento == adSim ? QStringLiteral("S") : QStringLiteral("N")));
    Set(QStringLiteral("txtDataProcessamento"), s, semRegistro ? QString() : Data(rtl::Date()));
    Set(QStringLiteral("txtNossoNumero"), s, nosso_);
    Set(QStringLiteral("txtUsoBanco"), s, uso_);
    // A title of bank 341 without registration prints no portfolio, deductions, additions or
    // amount charged, and loses two captions further down.
    const bool itauSemRegistro = EhBoleto() && banco_ == QLatin1StringView("341") && t_.CobrancaRegistrada == 0;
    QString carteira = carteira_;
    if (EhBoleto() && banco_ == QLatin1StringView("033") && carteira_ == QLatin1StringView("101"))
      carteira = QStringLiteral("RCR");
    Set(QStringLiteral("txtCarteira"), s, itauSemRegistro ? QString() : carteira);
    Set(QStringLiteral("txtEspecie"), s, Moeda());
    if (f_.Tem(QStringLiteral("txtQuantidade") + s)) Set(QStringLiteral("txtQuantidade"), s, QString());
    if (semRegistro) Set(QStringLiteral("txtParcela"), s, t_.Parcela);
    Set(QStringLiteral("txtValorMoeda"), s, QString());
    Set(QStringLiteral("txtValorDocumento"), s, Valor(t_.ValorDocumento));

    TRMemo* memo = f_.Memo(QStringLiteral("txtInstrucoes") + s);
    // The bands get the same list, but each memo may lose its own last lines when fitted.
    memo->Lines = linhas_;
    Set(QStringLiteral("txtValorDescontoAbatimento"), s,
        !itauSemRegistro && t_.DescontoAbatimento > 0 ? Valor(t_.DescontoAbatimento) : QString());
    Set(QStringLiteral("txtValorDescontoAbatimentoB"), s, QString());
    Set(QStringLiteral("txtValorMoraMulta"), s, QString());
    Set(QStringLiteral("txtValorMoraMultaB"), s,
        !itauSemRegistro && t_.ValorOutrosCreditos > 0 ? Valor(t_.ValorOutrosCreditos) : QString());
    Set(QStringLiteral("txtValorCobrado"), s, !itauSemRegistro && t_.ValorCobrado > 0 ? Valor(t_.ValorCobrado) : QString());
    if (itauSemRegistro) {
      Set(QStringLiteral("lblValorDescontoAbatimentoB"), s, QString());
      Set(QStringLiteral("lblValorMoraMultaB"), s, QString());
    }

    // Payer.
    const TztPessoa& sacado = t_.Sacado;
    Set(QStringLiteral("txtSacado"), s, sacado.Nome.toUpper());
    Set(QStringLiteral("txtSacadoCPFCNPJ"), s, DocumentoSacado(sacado));
    Set(QStringLiteral("txtSacadoRuaNumeroComplemento"), s, RuaSacado(sacado.Endereco()).toUpper());
    Set(QStringLiteral("txtSacadoCEPBairroCidadeEstado"), s, CidadeSacado(sacado.Endereco()).toUpper());
    // The write-off box repeats our number, and is left blank on TBoletoSemRegistro and for
    // unregistered titles of bank 399.
    QString baixa = nosso_;
    if (semRegistro || (EhBoleto() && banco_ == QLatin1StringView("399") && t_.CobrancaRegistrada == 0)) baixa.clear();
    Set(QStringLiteral("txtCodigoBaixa"), s, baixa);

    // Guarantor (payer and compensation bands).
    const TztPessoa& avalista = t_.SacadoAvalista();
    // The registration band has the boxes, so they are emptied there, but it does not print a
    // guarantor.
    const bool comAvalista = b != Banda::Registro && !avalista.Nome.isEmpty();
    Set(QStringLiteral("txtSacadorAvalista"), s, comAvalista ? avalista.Nome.toUpper() : QString());
    Set(QStringLiteral("txtSacadorAvalistaCNPJ"), s,
        comAvalista ? QStringLiteral("CNPJ: ") +
                          FormatarMascara(QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; "), avalista.NumeroCPFCGC)
                    : QString());
    if (!comAvalista && b != Banda::Registro) Set(QStringLiteral("lblSacadorAvalista"), s, QString());

    // Instructions caption.
    const bool avalistaResponde = conta_->BoletoResponsabilidade == QLatin1StringView("S");
    QString li;
    if (tipo_ == TTipoFormBoleto::Boleto104)
      li = avalistaResponde ? (b == Banda::Registro ? QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)")
                                                    : QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)"))
                            : QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)");
    else
      li = avalistaResponde ? QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva "
                                             "responsabilidade do Sacador/Avalista.)")
                            : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva "
                                             "responsabilidade do beneficiário.)");
    // Long for its one line: CaberNaCaixa shrinks it if it is too wide and, if that is not enough,
    // ends it in an ellipsis.
    Set(QStringLiteral("lblInstrucoes"), s, li);

    if (tipo_ == TTipoFormBoleto::Boleto021)
      Set(QStringLiteral("txtChaveASBACE"), QString::number(b == Banda::Pagador ? 1 : b == Banda::Registro ? 2 : 3),
          QStringLiteral("CHAVE ASBACE: ") + t_.ChaveASBACE);

    if (b == Banda::Pagador) LinhaPagador();
  }

  // The payer band's typed line.
  void LinhaPagador() {
    if (tipo_ == TTipoFormBoleto::Boleto104) {
      Set(QStringLiteral("txtLinhaDigitavel4"), QString(), linhaDigitavel_);
      L(QStringLiteral("lblReciboPagador"), QString())->Visible = false;
      // The band's title moves above the header, where the typed line leaves room.
      TRLabel* titulo = L(QStringLiteral("lblReciboSacado"), QString());
      // Fixed values and no offsets, so a second filling leaves the title in the same place, at
      // 166 mm.
      titulo->Top = 0;
      titulo->SetFontSize(6.5);
      titulo->Left = mm(kLargura - 24);
      return;
    }
    TRLabel* linha = L(QStringLiteral("txtLinhaDigitavel"), QString());
    TRLabel* pagador = L(QStringLiteral("lblReciboPagador"), QString());
    TRLabel* sacado = L(QStringLiteral("lblReciboSacado"), QString());
    // The typed line is printed on the receipt just when the beneficiary's setting is 1. The line
    // and the title of the band share their place, so the two branches show one and hide the
    // other.
    if (tipo_ != TTipoFormBoleto::BoletoSemRegistro && t_.Cedente().LinhaDigitavelRecibPagador == QLatin1StringView("1")) {
      linha->Caption = linhaDigitavel_;
      linha->Visible = true;
      pagador->Caption = QStringLiteral("Recibo Pagador");
      pagador->Visible = true;
      sacado->Visible = false;
    } else {
      linha->Caption.clear();
      linha->Visible = false;
      pagador->Caption.clear();
      pagador->Visible = false;
      sacado->Visible = true;
    }
  }

  // With an address the name sits beside its caption and the address below; without, the name
  // alone one line lower. The compensation band of TBoleto021 never shows the address.
  void LayoutEndereco(Banda b) {
    const QString s = Sufixo(b);
    TRLabel* nome = L(QStringLiteral("txtCedente"), s);
    TRLabel* endereco = L(QStringLiteral("txtEnderecoCedente"), s);
    TRLabel* legenda = L(QStringLiteral("lblCedente"), s);
    const bool comEndereco = !t_.Cedente().EnderecoCedente.isEmpty() &&
                             !(tipo_ == TTipoFormBoleto::Boleto021 && b == Banda::Compensacao);
    endereco->Caption = t_.Cedente().EnderecoCedente;
    endereco->Visible = comEndereco;
    if (comEndereco) {
      // Measured from the caption and from the address box, not from the name's last position, so
      // repeated filling does not drift. The name runs from 12.8 to 139.2 mm, inside the 140 of
      // the box.
      nome->Left = legenda->Left + mm(12);
      nome->Width = endereco->Width - mm(12);   // beside the caption, still inside the box
      nome->Top = legenda->Top;
      endereco->Top = nome->Top + mm(3.6);
    } else {
      nome->Left = legenda->Left;
      // Gives back the width that a filling with an address took.
      nome->Width = endereco->Width;
      nome->Top = legenda->Top + mm(3.6);
    }
  }

  void Entrega() {
    const QString s = Sufixo(Banda::Entrega);
    CabecalhoBanco(Banda::Entrega);
    Set(QStringLiteral("txtLocalPagamento"), s, LocalPagamento());
    Set(QStringLiteral("txtVencimento"), s, Data(t_.DataVencimento));
    // Not taken from NomeCedente, since the receipt shows no tax number; the addition for
    // correspondent 707 is repeated here.
    Set(QStringLiteral("txtCedente"), s, t_.Cedente().Nome.toUpper() +
                                            (correspondente_ == QLatin1StringView("707") && tipo_ != TTipoFormBoleto::Boleto021
                                                 ? QStringLiteral(" / BANCO DAYCOVAL S.A")
                                                 : QString()));
    Set(QStringLiteral("txtAgenciaCodigoCedente"), s, agencia_);
    Set(QStringLiteral("txtNumeroDocumento"), s, t_.NumeroDocumento);
    Set(QStringLiteral("txtDataProcessamento"), s, Data(rtl::Date()));
    Set(QStringLiteral("txtNossoNumero"), s, nosso_);
    Set(QStringLiteral("txtEspecie"), s, Moeda());
    Set(QStringLiteral("txtValorDocumento"), s, Valor(t_.ValorDocumento));
    Set(QStringLiteral("txtSacado"), s, t_.Sacado.Nome.toUpper());
  }

  TBoletoForm& f_;
  TztTitulo& t_;
  TTipoFormBoleto tipo_;
  const TztContaBancaria* conta_;
  QString banco_, correspondente_, nomeBanco_;
  QString agencia_, nosso_, carteira_, especie_, uso_;
  QStringList linhas_;
  QString codigoBarras_, linhaDigitavel_;
  QHash<const TRLabel*, qsizetype> inteiros_;
};

}  // namespace

// The four entry points differ in the form type alone; the rules follow form.Tipo() at run time,
// so a new form needs its cases in Preenchimento.
void PreencherBoleto(TBoleto& form, TztTitulo& titulo) { Preenchimento(form, titulo).Executar(); }
void PreencherBoleto021(TBoleto021& form, TztTitulo& titulo) { Preenchimento(form, titulo).Executar(); }
void PreencherBoleto104(TBoleto104& form, TztTitulo& titulo) { Preenchimento(form, titulo).Executar(); }
void PreencherBoletoSemRegistro(TBoletoSemRegistro& form, TztTitulo& titulo) { Preenchimento(form, titulo).Executar(); }

std::unique_ptr<TBoletoForm> CriarBoleto(TztTitulo& titulo) {
  const QString banco = titulo.Cedente().ContaBancaria().Banco.Codigo();
  // Bank 399 without registration has its own form; with registration it falls through to TBoleto
  // at the end.
  if (banco == QLatin1StringView("399") && titulo.CobrancaRegistrada == 0) {
    auto f = std::make_unique<TBoletoSemRegistro>();
    PreencherBoletoSemRegistro(*f, titulo);
    return f;
  }
  if (banco == QLatin1StringView("104")) {
    auto f = std::make_unique<TBoleto104>();
    PreencherBoleto104(*f, titulo);
    return f;
  }
  if (banco == QLatin1StringView("021")) {
    auto f = std::make_unique<TBoleto021>();
    PreencherBoleto021(*f, titulo);
    return f;
  }
  auto f = std::make_unique<TBoleto>();
  PreencherBoleto(*f, titulo);
  return f;
}

// ---------------------------------------------------------------------------------------------
// Output

namespace {

// Printing goes to the user's own printer, straight, as the slip window asks for it.
void ImprimirForm(TBoletoForm& form) {
  form.ShowPrintDialog = false;
  form.PrinterName.clear();
  form.PrintToPrinter();
}

}  // namespace

void Visualizar(TztTitulo& titulo) {
  auto form = CriarBoleto(titulo);
  form->Preview();
}

void Imprimir(TztTitulo& titulo) {
  auto form = CriarBoleto(titulo);
  ImprimirForm(*form);
}

QString NomeArquivoBoleto(const TztTitulo& titulo, rtl::TDateTime quando) {
  // Date and time bring the digits that tell two files of one title apart; their separators are
  // left out.
  QString digitos;
  for (QChar c : rtl::DateToStr(quando) + rtl::TimeToStr(quando))
    if (c >= u'0' && c <= u'9') digitos += c;
  // For number 123 and document 45/6 the name starts Tit12345_6, once the loop below has replaced
  // the slash.
  QString nome = QStringLiteral("Tit") + titulo.NossoNumero + titulo.NumeroDocumento + digitos;
  // Outside text never reaches the path as a separator, a parent reference or a control character.
  for (QChar& c : nome)
    if (!(c.isLetterOrNumber() || c == u'-' || c == u'_')) c = u'_';
  return nome + QStringLiteral(".pdf");
}

QString PastaBoletos() {
  QString pasta = PastaTemporariaProcesso();
  // The last character is taken off because GerarPDF puts its own slash between folder and file.
  pasta.chop(1);
  return pasta;
}

QString GerarArquivoPDF(TBoletoForm& form, const QString& caminho, const QString& OrigemGeracao) {
  (void)OrigemGeracao;   // the form's printer is never switched to a PDF printer
  // Done before a file exists, so a failure in the layout leaves none behind. PdfDocument takes
  // the pages made here.
  form.Prepare();
  // The file is created new: a name already taken gets a counter suffix.
  const QFileInfo info(caminho);
  QFile arquivo;
  QString destino;
  // For a.pdf the tries are a.pdf, a_2.pdf, a_3.pdf and so on up to a_1000.pdf.
  for (int n = 1; n <= 1000; ++n) {
    destino = n == 1 ? caminho
                     : info.path() + u'/' + info.completeBaseName() + u'_' + QString::number(n) + u'.' + info.suffix();
    arquivo.setFileName(destino);
    // NewOnly fails when the file exists, so testing and creating are a single step and another
    // file is not overwritten.
    if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
    // A failure with no such file means something else, such as a missing folder, and another name
    // would not help.
    if (!arquivo.exists())
      throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(destino));
  }
  if (!arquivo.isOpen()) throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(caminho));
  // Limited to the file's owner, and set before the slip's data goes in.
  arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // Our own PDF writer: the fonts' subsets are made once in the process and copied into each file.
  const QByteArray bytes = rpt::PdfDocument(form.Pages(), form.Title);
  const bool ok = !bytes.isEmpty() && arquivo.write(bytes) == bytes.size() && arquivo.flush();
  arquivo.close();
  // The error is read after closing, so a failure at that point counts too.
  if (!ok || arquivo.error() != QFileDevice::NoError) {
    // Leaves no cut PDF under a name that looks finished.
    arquivo.remove();
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(destino));
  }
  // May differ from caminho by the counter, so callers must use this name.
  return destino;
}

QString GerarPDF(TztTitulo& titulo, const QString& Operacao, const QString& OrigemGeracao, QString& MensagemInstrucao) {
  const QString caminho = PastaBoletos() + u'/' + NomeArquivoBoleto(titulo, rtl::Now());
  auto form = CriarBoleto(titulo);
  // Read after the filling has fitted the memo, so it holds the lines that print, taken from the
  // payer band.
  MensagemInstrucao = form->Memo(QStringLiteral("txtInstrucoes"))->Lines.join(QStringLiteral("\r\n"));
  if (!MensagemInstrucao.isEmpty()) MensagemInstrucao += QStringLiteral("\r\n");
  // Written whatever the operation is. If it fails, the exception leaves before printing or
  // preview.
  const QString escrito = GerarArquivoPDF(*form, caminho, OrigemGeracao);
  const QChar op = Operacao.isEmpty() ? QChar() : Operacao[0];
  if (op == u'I')
    ImprimirForm(*form);
  else if (op == u'V')
    form->Preview();
  return escrito;
}

QImage ImagemBoleto(TztTitulo& titulo) {
  // Uses TBoleto whatever the bank, unlike CriarBoleto, so banks 104 and 021 also come out in this
  // layout.
  TBoleto form;
  PreencherBoleto(form, titulo);
  form.Prepare();
  // The first page in black and white; later pages are left out.
  return rpt::PageToImage(form.Pages().front(), 1.0).convertToFormat(QImage::Format_Mono);
}

QImage ImagemFichaCompensacao(TztTitulo& titulo) {
  TBoleto form;
  PreencherBoleto(form, titulo);
  form.Prepare();
  // The crop below relies on the scale of 1.0, at which a report unit is one pixel and mm() gives
  // pixel positions.
  const QImage pagina = rpt::PageToImage(form.Pages().front(), 1.0).convertToFormat(QImage::Format_Mono);
  // From the top of the compensation slip down, between the page's side margins.
  const int topo = qBound(0, static_cast<int>(mm(form.TopoFichaCompensacaoMm())), pagina.height() - 1);
  // Three pixels to the left of the margin, and six more in width, keep the outer frame lines
  // inside the picture.
  const int esquerda = static_cast<int>(mm(form.Page.LeftMarginMm)) - 3;
  const int largura = static_cast<int>(mm(kLargura)) + 6;
  return pagina.copy(esquerda, topo, largura, pagina.height() - topo);
}

}  // namespace bankslip
