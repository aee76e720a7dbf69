// Report pages to PDF through our own paint engine. The pages are painted on a device of 1200 dots an
// inch (as the printer and the PDF writer of Qt report), and the engine writes each drawing as PDF
// operators in device coordinates under one matrix that maps them to points.
//
// Fonts: a TrueType font is embedded as a subset of its glyph table (glyph numbers kept, so that the
// glyphs are shown by their own numbers through the Identity encoding) with its widths and a map back
// to Unicode for copying and searching the text. The subset of each face is made once in the process,
// from the printable Latin-1 characters, and is made again only when a page needs a glyph outside it;
// every file then copies the same compressed bytes. Images are compressed once while they repeat.
#include "platform/report/pdf.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QTransform>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace rpt {

namespace {

constexpr int kDpi = 1200;
constexpr double kPontosPorPixel = 72.0 / kDpi;

// ---------------------------------------------------------------------------------------------
// Output helpers

void Num(QByteArray& out, double v) {
  if (std::abs(v) < 0.005) v = 0;
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  char* end = r.ptr;
  // "12.50" -> "12.5", "3.00" -> "3"
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  out.append(buf, end - buf);
  out.append(' ');
}

void Int(QByteArray& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr - buf);
}

const char kHex[] = "0123456789ABCDEF";

void Hex4(QByteArray& out, unsigned v) {
  out.append(kHex[(v >> 12) & 15]);
  out.append(kHex[(v >> 8) & 15]);
  out.append(kHex[(v >> 4) & 15]);
  out.append(kHex[v & 15]);
}

// A zlib stream. The compressor of each level is kept for the process (one made per call would cost
// more than compressing a page).
QByteArray Deflate(const QByteArray& data, int nivel) {
  struct Compressor {
    z_stream z{};
    bool pronto = false;
  };
  static Compressor compressores[10];
  Compressor& c = compressores[std::clamp(nivel, 1, 9)];
  if (!c.pronto) {
    if (deflateInit(&c.z, std::clamp(nivel, 1, 9)) != Z_OK) return QByteArray();
    c.pronto = true;
  } else if (deflateReset(&c.z) != Z_OK) {
    return QByteArray();
  }
  QByteArray out;
  out.resize(qsizetype(deflateBound(&c.z, uLong(data.size()))));
  c.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  c.z.avail_in = uInt(data.size());
  c.z.next_out = reinterpret_cast<Bytef*>(out.data());
  c.z.avail_out = uInt(out.size());
  if (deflate(&c.z, Z_FINISH) != Z_STREAM_END) return QByteArray();
  out.resize(qsizetype(c.z.total_out));
  return out;
}

quint16 U16(const QByteArray& t, int at) {
  if (at < 0 || at + 2 > t.size()) return 0;
  return quint16((uchar(t[at]) << 8) | uchar(t[at + 1]));
}
qint16 S16(const QByteArray& t, int at) { return qint16(U16(t, at)); }
quint32 U32(const QByteArray& t, int at) {
  if (at < 0 || at + 4 > t.size()) return 0;
  return (quint32(uchar(t[at])) << 24) | (quint32(uchar(t[at + 1])) << 16) | (quint32(uchar(t[at + 2])) << 8) |
         quint32(uchar(t[at + 3]));
}
void Put16(QByteArray& t, int at, quint16 v) {
  t[at] = char(v >> 8);
  t[at + 1] = char(v);
}
void Append32(QByteArray& t, quint32 v) {
  t.append(char(v >> 24));
  t.append(char(v >> 16));
  t.append(char(v >> 8));
  t.append(char(v));
}
void Append16(QByteArray& t, quint16 v) {
  t.append(char(v >> 8));
  t.append(char(v));
}

// ---------------------------------------------------------------------------------------------
// Fonts

class Face {
 public:
  // Null when the font has no TrueType outlines (its text is then drawn as outlines).
  static Face* For(const QFont& font);

  // The glyph of a character, taken into the subset; 0 (the missing glyph) when the font has none.
  quint16 Glyph(char32_t c);
  double Escala() const { return 1000.0 / upem_; }

  // The objects of this face in a file, numbered from `primeiro` (five objects).
  void Escrever(QByteArray& out, std::vector<qint64>& offsets, int primeiro);

 private:
  bool Carregar(const QRawFont& raw);
  void IncluirGlifo(quint16 g);
  void Construir();
  QByteArray Programa() const;
  QByteArray MapaUnicode() const;
  QString NomePostScript() const;

  QRawFont raw_;
  QByteArray head_, hhea_, maxp_, hmtx_, loca_, glyf_, cvt_, fpgm_, prep_, post_, os2_, name_;
  int glifos_ = 0, upem_ = 1000, formatoLoca_ = 0, metricas_ = 0;
  std::unordered_map<char32_t, quint16> glifoDe_;
  std::set<quint16> subconjunto_{0};            // glyphs of the font program (with composites' parts)
  std::map<quint16, char32_t> unicode_;          // glyph -> the character it shows
  bool sujo_ = true;
  // Made by Construir().
  QByteArray programaZ_, unicodeZ_, larguras_, descritor_, nomeBase_;
  int tamanhoPrograma_ = 0;
};

std::mutex& Trava() {
  static std::mutex m;
  return m;
}

QHash<QString, Face*>& Faces() {
  static QHash<QString, Face*> faces;
  return faces;
}

Face* Face::For(const QFont& font) {
  static QFont ultima;
  static Face* ultimaFace = nullptr;
  static bool temUltima = false;
  if (temUltima && font == ultima) return ultimaFace;
  const QRawFont raw = QRawFont::fromFont(font);
  Face* f = nullptr;
  if (raw.isValid()) {
    const QString chave = raw.familyName() + u'|' + raw.styleName() + u'|' + QString::number(raw.weight()) + u'|' +
                          QString::number(int(raw.style()));
    auto it = Faces().constFind(chave);
    if (it != Faces().cend()) {
      f = it.value();
    } else {
      auto nova = std::make_unique<Face>();
      if (nova->Carregar(raw)) f = nova.release();
      Faces().insert(chave, f);
    }
  }
  ultima = font;
  ultimaFace = f;
  temUltima = true;
  return f;
}

bool Face::Carregar(const QRawFont& raw) {
  raw_ = raw;
  head_ = raw.fontTable("head");
  hhea_ = raw.fontTable("hhea");
  maxp_ = raw.fontTable("maxp");
  hmtx_ = raw.fontTable("hmtx");
  loca_ = raw.fontTable("loca");
  glyf_ = raw.fontTable("glyf");
  if (head_.size() < 54 || hhea_.size() < 36 || maxp_.size() < 6 || hmtx_.isEmpty() || loca_.isEmpty() ||
      glyf_.isEmpty())
    return false;
  cvt_ = raw.fontTable("cvt ");
  fpgm_ = raw.fontTable("fpgm");
  prep_ = raw.fontTable("prep");
  post_ = raw.fontTable("post");
  os2_ = raw.fontTable("OS/2");
  name_ = raw.fontTable("name");
  upem_ = std::max<int>(16, U16(head_, 18));
  formatoLoca_ = S16(head_, 50);
  glifos_ = U16(maxp_, 4);
  metricas_ = U16(hhea_, 34);
  if (glifos_ == 0 || metricas_ == 0 || loca_.size() < (glifos_ + 1) * (formatoLoca_ ? 4 : 2)) return false;
  // The printable Latin-1 characters and the usual punctuation of texts typed on other systems.
  for (char32_t c = 0x20; c < 0x7F; ++c) Glyph(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) Glyph(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC}) Glyph(c);
  return true;
}

quint16 Face::Glyph(char32_t c) {
  auto it = glifoDe_.find(c);
  if (it != glifoDe_.end()) return it->second;
  QChar cs[2];
  int n = 1;
  if (c > 0xFFFF) {
    cs[0] = QChar::highSurrogate(c);
    cs[1] = QChar::lowSurrogate(c);
    n = 2;
  } else {
    cs[0] = QChar(char16_t(c));
  }
  quint32 g[2] = {0, 0};
  int ng = 2;
  if (!raw_.glyphIndexesForChars(cs, n, g, &ng) || ng < 1 || g[0] >= quint32(glifos_)) g[0] = 0;
  const quint16 glifo = quint16(g[0]);
  glifoDe_.emplace(c, glifo);
  if (glifo != 0 && !unicode_.count(glifo)) {
    unicode_.emplace(glifo, c);
    IncluirGlifo(glifo);
  }
  return glifo;
}

// The glyph and, for a composite glyph, the glyphs it is made of.
void Face::IncluirGlifo(quint16 g) {
  if (g >= glifos_ || !subconjunto_.insert(g).second) return;
  sujo_ = true;
  const qint64 ini = formatoLoca_ ? U32(loca_, g * 4) : qint64(U16(loca_, g * 2)) * 2;
  const qint64 fim = formatoLoca_ ? U32(loca_, g * 4 + 4) : qint64(U16(loca_, g * 2 + 2)) * 2;
  if (fim <= ini || fim > glyf_.size() || S16(glyf_, int(ini)) >= 0) return;
  int at = int(ini) + 10;
  for (int guarda = 0; guarda < 64 && at + 4 <= fim; ++guarda) {
    const quint16 flags = U16(glyf_, at);
    IncluirGlifo(U16(glyf_, at + 2));
    at += 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008) at += 2;
    else if (flags & 0x0040) at += 4;
    else if (flags & 0x0080) at += 8;
    if (!(flags & 0x0020)) break;
  }
}

// The font program: the tables that a TrueType font embedded in a PDF needs, the glyph table holding
// only the subset's glyphs (the others empty, so that every glyph keeps its number).
QByteArray Face::Programa() const {
  QByteArray glyf, loca;
  loca.reserve((glifos_ + 1) * 4);
  for (int g = 0; g < glifos_; ++g) {
    Append32(loca, quint32(glyf.size()));
    if (!subconjunto_.count(quint16(g))) continue;
    const qint64 ini = formatoLoca_ ? U32(loca_, g * 4) : qint64(U16(loca_, g * 2)) * 2;
    const qint64 fim = formatoLoca_ ? U32(loca_, g * 4 + 4) : qint64(U16(loca_, g * 2 + 2)) * 2;
    if (fim > ini && fim <= glyf_.size()) glyf.append(glyf_.constData() + ini, int(fim - ini));
    while (glyf.size() % 4) glyf.append('\0');
  }
  Append32(loca, quint32(glyf.size()));
  QByteArray head = head_;
  for (int i = 8; i < 12; ++i) head[i] = 0;   // checkSumAdjustment
  Put16(head, 50, 1);                         // long offsets in loca

  struct Tabela {
    const char* tag;
    const QByteArray* dados;
  };
  std::vector<Tabela> tabelas;
  const Tabela todas[] = {{"cvt ", &cvt_}, {"fpgm", &fpgm_}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea_},
                          {"hmtx", &hmtx_}, {"loca", &loca}, {"maxp", &maxp_}, {"prep", &prep_}};
  for (const Tabela& t : todas)
    if (!t.dados->isEmpty()) tabelas.push_back(t);
  const int n = int(tabelas.size());
  int potencia = 1, expoente = 0;
  while (potencia * 2 <= n) {
    potencia *= 2;
    ++expoente;
  }
  QByteArray out;
  Append32(out, 0x00010000);
  Append16(out, quint16(n));
  Append16(out, quint16(potencia * 16));
  Append16(out, quint16(expoente));
  Append16(out, quint16(n * 16 - potencia * 16));
  quint32 offset = 12 + 16 * n;
  for (const Tabela& t : tabelas) {
    QByteArray d = *t.dados;
    while (d.size() % 4) d.append('\0');
    quint32 soma = 0;
    for (int i = 0; i < d.size(); i += 4) soma += U32(d, i);
    out.append(t.tag, 4);
    Append32(out, soma);
    Append32(out, offset);
    Append32(out, quint32(t.dados->size()));
    offset += quint32(d.size());
  }
  for (const Tabela& t : tabelas) {
    out.append(*t.dados);
    while (out.size() % 4) out.append('\0');
  }
  return out;
}

QByteArray Face::MapaUnicode() const {
  QByteArray m =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto it = unicode_.begin();
  while (it != unicode_.end()) {
    int bloco = 0;
    QByteArray linhas;
    for (; it != unicode_.end() && bloco < 100; ++it, ++bloco) {
      linhas += '<';
      Hex4(linhas, it->first);
      linhas += "> <";
      if (it->second > 0xFFFF) {
        Hex4(linhas, QChar::highSurrogate(it->second));
        Hex4(linhas, QChar::lowSurrogate(it->second));
      } else {
        Hex4(linhas, it->second);
      }
      linhas += ">\n";
    }
    Int(m, bloco);
    m += " beginbfchar\n" + linhas + "endbfchar\n";
  }
  m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return m;
}

QString Face::NomePostScript() const {
  // The name table's PostScript name (name 6), else the family and style.
  QString nome;
  const int cont = U16(name_, 2), base = U16(name_, 4);
  for (int i = 0; i < cont && nome.isEmpty(); ++i) {
    const int r = 6 + i * 12;
    const int plataforma = U16(name_, r), id = U16(name_, r + 6), tam = U16(name_, r + 8), off = U16(name_, r + 10);
    if (id != 6 || base + off + tam > name_.size()) continue;
    if (plataforma == 3 || plataforma == 0) {
      for (int k = 0; k + 1 < tam; k += 2) nome += QChar(U16(name_, base + off + k));
    } else if (plataforma == 1) {
      nome = QString::fromLatin1(name_.constData() + base + off, tam);
    }
  }
  if (nome.isEmpty()) nome = raw_.familyName() + u'-' + raw_.styleName();
  QString limpo;
  for (QChar c : nome)
    if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-')) limpo += c;
  return limpo.isEmpty() ? QStringLiteral("Font") : limpo;
}

void Face::Construir() {
  if (!sujo_) return;
  const QByteArray programa = Programa();
  tamanhoPrograma_ = programa.size();
  programaZ_ = Deflate(programa, 6);
  unicodeZ_ = Deflate(MapaUnicode(), 6);
  // A subset tag of six capitals that changes with the subset.
  size_t h = qHash(NomePostScript());
  for (quint16 g : subconjunto_) h = h * 31 + g;
  QByteArray tag;
  for (int i = 0; i < 6; ++i) {
    tag += char('A' + h % 26);
    h /= 26;
  }
  nomeBase_ = tag + '+' + NomePostScript().toLatin1();
  // Widths of the glyphs that text can use, in thousandths of the em.
  larguras_ = "/W [";
  for (quint16 g : subconjunto_) {
    const int i = std::min<int>(g, metricas_ - 1);
    Int(larguras_, g);
    larguras_ += " [";
    Int(larguras_, std::lround(U16(hmtx_, i * 4) * Escala()));
    larguras_ += "] ";
  }
  larguras_ += "]";
  const double e = Escala();
  const int italico = S16(post_, 4);
  const int ascent = S16(hhea_, 4), descent = S16(hhea_, 6);
  const int altMaiusc = U16(os2_, 0) >= 2 && os2_.size() >= 90 ? S16(os2_, 88) : ascent;
  descritor_.clear();
  descritor_ += "/Type /FontDescriptor /FontName /" + nomeBase_ + " /Flags ";
  Int(descritor_, 4 + (italico != 0 ? 64 : 0));
  descritor_ += " /FontBBox [";
  for (int at : {36, 38, 40, 42}) {
    descritor_ += ' ';
    Int(descritor_, std::lround(S16(head_, at) * e));
  }
  descritor_ += "] /ItalicAngle ";
  Int(descritor_, italico);
  descritor_ += " /Ascent ";
  Int(descritor_, std::lround(ascent * e));
  descritor_ += " /Descent ";
  Int(descritor_, std::lround(descent * e));
  descritor_ += " /CapHeight ";
  Int(descritor_, std::lround(altMaiusc * e));
  descritor_ += " /StemV 80";
  sujo_ = false;
}

void ComecarObjeto(QByteArray& out, std::vector<qint64>& offsets, int n) {
  if (int(offsets.size()) <= n) offsets.resize(n + 1, -1);
  offsets[n] = out.size();
  Int(out, n);
  out += " 0 obj\n";
}

void Ref(QByteArray& out, int n) {
  Int(out, n);
  out += " 0 R";
}

void Stream(QByteArray& out, const QByteArray& dicionario, const QByteArray& dados) {
  out += "<< " + dicionario + " /Length ";
  Int(out, dados.size());
  out += " >>\nstream\n";
  out += dados;
  out += "\nendstream\nendobj\n";
}

void Face::Escrever(QByteArray& out, std::vector<qint64>& offsets, int primeiro) {
  Construir();
  ComecarObjeto(out, offsets, primeiro);
  out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + nomeBase_ + " /Encoding /Identity-H /DescendantFonts [";
  Ref(out, primeiro + 1);
  out += "] /ToUnicode ";
  Ref(out, primeiro + 4);
  out += " >>\nendobj\n";
  ComecarObjeto(out, offsets, primeiro + 1);
  out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + nomeBase_ +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
  Ref(out, primeiro + 2);
  out += " /CIDToGIDMap /Identity " + larguras_ + " >>\nendobj\n";
  ComecarObjeto(out, offsets, primeiro + 2);
  out += "<< " + descritor_ + " /FontFile2 ";
  Ref(out, primeiro + 3);
  out += " >>\nendobj\n";
  ComecarObjeto(out, offsets, primeiro + 3);
  QByteArray d = "/Filter /FlateDecode /Length1 ";
  Int(d, tamanhoPrograma_);
  Stream(out, d, programaZ_);
  ComecarObjeto(out, offsets, primeiro + 4);
  Stream(out, "/Filter /FlateDecode", unicodeZ_);
}

// ---------------------------------------------------------------------------------------------
// Images: compressed samples kept while they repeat (a logo on every slip).

struct Imagem {
  int largura = 0, altura = 0;
  bool cinza = false;
  QByteArray amostrasZ, alfaZ;   // alfaZ empty when opaque
};

std::shared_ptr<const Imagem> ImagemPdf(const QImage& img) {
  static QHash<quint64, std::shared_ptr<const Imagem>> cache;
  const quint64 chave = (quint64(qHashBits(img.constBits(), size_t(img.sizeInBytes()))) << 16) ^
                        (quint64(img.width()) << 40) ^ (quint64(img.height()) << 8) ^ quint64(img.format());
  if (auto it = cache.constFind(chave); it != cache.cend()) return it.value();
  auto im = std::make_shared<Imagem>();
  im->largura = img.width();
  im->altura = img.height();
  const bool alfa = img.hasAlphaChannel();
  QByteArray amostras, mascara;
  if (!alfa && img.isGrayscale()) {
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    im->cinza = true;
    amostras.reserve(g.width() * g.height());
    for (int y = 0; y < g.height(); ++y) amostras.append(reinterpret_cast<const char*>(g.constScanLine(y)), g.width());
  } else {
    const QImage c = img.convertToFormat(alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    amostras.reserve(c.width() * c.height() * 3);
    if (alfa) mascara.reserve(c.width() * c.height());
    for (int y = 0; y < c.height(); ++y) {
      const QRgb* linha = reinterpret_cast<const QRgb*>(c.constScanLine(y));
      for (int x = 0; x < c.width(); ++x) {
        amostras.append(char(qRed(linha[x])));
        amostras.append(char(qGreen(linha[x])));
        amostras.append(char(qBlue(linha[x])));
        if (alfa) mascara.append(char(qAlpha(linha[x])));
      }
    }
  }
  im->amostrasZ = Deflate(amostras, 6);
  if (alfa) im->alfaZ = Deflate(mascara, 6);
  if (cache.size() >= 64) cache.clear();
  cache.insert(chave, im);
  return im;
}

// ---------------------------------------------------------------------------------------------
// The document being written

struct Documento {
  QByteArray out;
  std::vector<qint64> offsets;
  int proximo = 5;   // 1 catalog, 2 pages, 3 information, 4 resources
  std::vector<int> paginas;
  std::vector<std::pair<Face*, int>> fontes;               // face, its first object
  std::vector<int> imagens;                                // image objects by resource number
  QHash<const Imagem*, int> imagemNumero;                  // image -> resource number
  std::vector<std::shared_ptr<const Imagem>> mantidas;

  int Novo(int n = 1) {
    const int r = proximo;
    proximo += n;
    return r;
  }
  int Fonte(Face* f) {
    for (size_t i = 0; i < fontes.size(); ++i)
      if (fontes[i].first == f) return int(i) + 1;
    fontes.emplace_back(f, Novo(5));
    return int(fontes.size());
  }
  int ImagemRecurso(const QImage& img) {
    std::shared_ptr<const Imagem> im = ImagemPdf(img);
    if (auto it = imagemNumero.constFind(im.get()); it != imagemNumero.cend()) return it.value();
    const int obj = Novo(im->alfaZ.isEmpty() ? 1 : 2);
    auto cabecalho = [&](bool cinza, int bits) {
      QByteArray d = "/Type /XObject /Subtype /Image /Width ";
      Int(d, im->largura);
      d += " /Height ";
      Int(d, im->altura);
      d += cinza ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB";
      d += " /BitsPerComponent ";
      Int(d, bits);
      d += " /Filter /FlateDecode";
      return d;
    };
    ComecarObjeto(out, offsets, obj);
    QByteArray d = cabecalho(im->cinza, 8);
    if (!im->alfaZ.isEmpty()) {
      d += " /SMask ";
      Ref(d, obj + 1);
    }
    Stream(out, d, im->amostrasZ);
    if (!im->alfaZ.isEmpty()) {
      ComecarObjeto(out, offsets, obj + 1);
      Stream(out, cabecalho(true, 8), im->alfaZ);
    }
    imagens.push_back(obj);
    mantidas.push_back(im);
    const int recurso = int(imagens.size());
    imagemNumero.insert(im.get(), recurso);
    return recurso;
  }
};

// ---------------------------------------------------------------------------------------------
// Paint engine and device

class Motor : public QPaintEngine {
 public:
  Motor() : QPaintEngine(QPaintEngine::AllFeatures) {}

  Documento* doc = nullptr;
  double alturaPontos = 842;
  QByteArray conteudo;

  bool begin(QPaintDevice*) override {
    conteudo.clear();
    conteudo.reserve(1 << 16);
    Num(conteudo, kPontosPorPixel);
    conteudo += "0 0 ";
    Num(conteudo, -kPontosPorPixel);
    conteudo += "0 ";
    Num(conteudo, alturaPontos);
    conteudo += "cm\nq\n";
    transform_ = QTransform();
    pen_ = QPen();
    brush_ = QBrush();
    clips_.clear();
    clipLigado_ = false;
    clipSujo_ = false;
    EsquecerEstado();
    return true;
  }
  bool end() override {
    conteudo += "Q\n";
    return true;
  }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& s) override {
    const DirtyFlags f = s.state();
    if (f & DirtyTransform) transform_ = s.transform();
    if (f & DirtyPen) pen_ = s.pen();
    if (f & DirtyBrush) brush_ = s.brush();
    if (f & DirtyClipEnabled) {
      clipLigado_ = s.isClipEnabled();
      clipSujo_ = true;
    }
    if (f & DirtyClipPath) Recortar(s.clipPath(), s.clipOperation());
    if (f & DirtyClipRegion) {
      QPainterPath p;
      p.addRegion(s.clipRegion());
      Recortar(p, s.clipOperation());
    }
  }

  void drawPath(const QPainterPath& path) override {
    if (path.isEmpty()) return;
    const bool preencher = Preenche(), tracar = Traca();
    if (!preencher && !tracar) return;
    Preparar(preencher, tracar);
    Caminho(transform_.map(path));
    Pintar(preencher, tracar, path.fillRule() == Qt::OddEvenFill);
  }

  void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override {
    if (n < 2) return;
    const bool preencher = mode != PolylineMode && Preenche(), tracar = Traca();
    if (!preencher && !tracar) return;
    Preparar(preencher, tracar);
    for (int i = 0; i < n; ++i) {
      const QPointF p = transform_.map(pts[i]);
      Num(conteudo, p.x());
      Num(conteudo, p.y());
      conteudo += i == 0 ? "m " : "l ";
    }
    if (mode != PolylineMode) conteudo += "h ";
    Pintar(preencher, tracar, mode == OddEvenMode);
  }

  void drawRects(const QRectF* rects, int n) override {
    const bool preencher = Preenche(), tracar = Traca();
    if (!preencher && !tracar) return;
    Preparar(preencher, tracar);
    for (int i = 0; i < n; ++i) {
      if (transform_.type() <= QTransform::TxScale) {
        const QRectF r = transform_.mapRect(rects[i]);
        Num(conteudo, r.x());
        Num(conteudo, r.y());
        Num(conteudo, r.width());
        Num(conteudo, r.height());
        conteudo += "re ";
      } else {
        const QPolygonF p = transform_.map(QPolygonF(rects[i]));
        for (int k = 0; k < 4; ++k) {
          Num(conteudo, p[k].x());
          Num(conteudo, p[k].y());
          conteudo += k == 0 ? "m " : "l ";
        }
        conteudo += "h ";
      }
    }
    Pintar(preencher, tracar, false);
  }

  void drawLines(const QLineF* lines, int n) override {
    if (!Traca()) return;
    Preparar(false, true);
    for (int i = 0; i < n; ++i) {
      const QPointF a = transform_.map(lines[i].p1()), b = transform_.map(lines[i].p2());
      Num(conteudo, a.x());
      Num(conteudo, a.y());
      conteudo += "m ";
      Num(conteudo, b.x());
      Num(conteudo, b.y());
      conteudo += "l ";
    }
    conteudo += "S\n";
  }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
    if (image.isNull() || r.isEmpty()) return;
    const QRect inteira = image.rect();
    const QRect parte = sr.toAlignedRect() & inteira;
    if (parte.isEmpty()) return;
    const QImage usada = parte == inteira ? image : image.copy(parte);
    const int recurso = doc->ImagemRecurso(usada);
    Recorte();
    const QTransform& t = transform_;
    const QPointF origem = t.map(QPointF(r.left(), r.bottom()));
    conteudo += "q ";
    Num(conteudo, t.m11() * r.width());
    Num(conteudo, t.m12() * r.width());
    Num(conteudo, -t.m21() * r.height());
    Num(conteudo, -t.m22() * r.height());
    Num(conteudo, origem.x());
    Num(conteudo, origem.y());
    conteudo += "cm /Im";
    Int(conteudo, recurso);
    conteudo += " Do Q\n";
  }

  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }

  void drawTextItem(const QPointF& p, const QTextItem& ti) override {
    if (!Texto(p, ti.text(), ti.font())) QPaintEngine::drawTextItem(p, ti);
  }

  // A line of text at its baseline point in the font, as glyphs of the font's embedded subset; false
  // when the font cannot be embedded (then its outlines are painted).
  bool Texto(const QPointF& p, const QString& texto, const QFont& fonte) {
    if (texto.isEmpty()) return true;
    Face* face = Face::For(fonte);
    if (!face) return false;
    const QColor cor = pen_.color();
    if (pen_.style() == Qt::NoPen || cor.alpha() == 0) return true;
    double px = fonte.pixelSize() > 0 ? fonte.pixelSize() : fonte.pointSizeF() * kDpi / 72.0;
    if (px <= 0) return true;
    Recorte();
    CorPreenchimento(cor);
    const int f = doc->Fonte(face);
    const QTransform& t = transform_;
    const QPointF o = t.map(p);
    conteudo += "BT /F";
    Int(conteudo, f);
    conteudo += " 1 Tf ";
    Num(conteudo, px * t.m11());
    Num(conteudo, px * t.m12());
    Num(conteudo, -px * t.m21());
    Num(conteudo, -px * t.m22());
    Num(conteudo, o.x());
    Num(conteudo, o.y());
    conteudo += "Tm <";
    for (int i = 0; i < texto.size(); ++i) {
      char32_t c = texto[i].unicode();
      if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(texto[i], texto[i + 1]);
        ++i;
      }
      Hex4(conteudo, face->Glyph(c));
    }
    conteudo += "> Tj ET\n";
    return true;
  }

 private:
  bool Preenche() const { return brush_.style() != Qt::NoBrush && brush_.color().alpha() != 0; }
  bool Traca() const { return pen_.style() != Qt::NoPen && pen_.color().alpha() != 0; }

  void EsquecerEstado() {
    ultimoPreench_ = QColor();
    ultimoTraco_ = QColor();
    ultimaLargura_ = -1;
    ultimoEstilo_ = QByteArray();
  }

  void Recortar(const QPainterPath& caminho, Qt::ClipOperation op) {
    clipSujo_ = true;
    switch (op) {
      case Qt::NoClip:
        clipLigado_ = false;
        clips_.clear();
        break;
      case Qt::ReplaceClip:
        clips_.clear();
        clips_.push_back(transform_.map(caminho));
        clipLigado_ = true;
        break;
      case Qt::IntersectClip:
        clips_.push_back(transform_.map(caminho));
        clipLigado_ = true;
        break;
    }
  }

  // The clip in force, set again from the page's own state when it changed.
  void Recorte() {
    if (!clipSujo_) return;
    clipSujo_ = false;
    conteudo += "Q q\n";
    EsquecerEstado();
    if (!clipLigado_) return;
    for (const QPainterPath& c : clips_) {
      Caminho(c);
      conteudo += c.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }
  }

  void Cor(const QColor& c, const char* op) {
    Num(conteudo, c.redF());
    Num(conteudo, c.greenF());
    Num(conteudo, c.blueF());
    conteudo += op;
  }
  void CorPreenchimento(const QColor& c) {
    if (c.rgb() == ultimoPreench_.rgb() && ultimoPreench_.isValid()) return;
    Cor(c, "rg\n");
    ultimoPreench_ = c;
  }

  void Preparar(bool preencher, bool tracar) {
    Recorte();
    if (preencher) CorPreenchimento(brush_.color());
    if (!tracar) return;
    const QColor c = pen_.color();
    if (!(c.rgb() == ultimoTraco_.rgb() && ultimoTraco_.isValid())) {
      Cor(c, "RG\n");
      ultimoTraco_ = c;
    }
    const double escala = std::sqrt(std::abs(transform_.determinant()));
    const double largura = pen_.isCosmetic() ? pen_.widthF() : pen_.widthF() * escala;
    QByteArray estilo;
    switch (pen_.capStyle()) {
      case Qt::RoundCap: estilo += "1 J "; break;
      case Qt::SquareCap: estilo += "2 J "; break;
      default: estilo += "0 J "; break;
    }
    switch (pen_.joinStyle()) {
      case Qt::RoundJoin: estilo += "1 j "; break;
      case Qt::BevelJoin: estilo += "2 j "; break;
      default: estilo += "0 j "; break;
    }
    estilo += '[';
    if (pen_.style() != Qt::SolidLine) {
      const double w = largura > 0 ? largura : 1;
      for (double d : pen_.dashPattern()) Num(estilo, d * w);
    }
    estilo += "] 0 d\n";
    if (largura != ultimaLargura_) {
      Num(conteudo, largura);
      conteudo += "w ";
      ultimaLargura_ = largura;
    }
    if (estilo != ultimoEstilo_) {
      conteudo += estilo;
      ultimoEstilo_ = estilo;
    }
  }

  void Pintar(bool preencher, bool tracar, bool parImpar) {
    if (preencher && tracar) conteudo += parImpar ? "B*\n" : "B\n";
    else if (preencher) conteudo += parImpar ? "f*\n" : "f\n";
    else conteudo += "S\n";
  }

  void Caminho(const QPainterPath& c) {
    QPointF inicio;
    for (int i = 0; i < c.elementCount(); ++i) {
      const QPainterPath::Element& e = c.elementAt(i);
      switch (e.type) {
        case QPainterPath::MoveToElement:
          inicio = e;
          Num(conteudo, e.x);
          Num(conteudo, e.y);
          conteudo += "m ";
          break;
        case QPainterPath::LineToElement:
          if (QPointF(e) == inicio) {
            conteudo += "h ";
          } else {
            Num(conteudo, e.x);
            Num(conteudo, e.y);
            conteudo += "l ";
          }
          break;
        case QPainterPath::CurveToElement:
          if (i + 2 < c.elementCount()) {
            for (int k = 0; k < 3; ++k) {
              Num(conteudo, c.elementAt(i + k).x);
              Num(conteudo, c.elementAt(i + k).y);
            }
            conteudo += "c ";
            i += 2;
          }
          break;
        case QPainterPath::CurveToDataElement: break;
      }
    }
  }

  QTransform transform_;
  QPen pen_;
  QBrush brush_;
  std::vector<QPainterPath> clips_;
  bool clipLigado_ = false, clipSujo_ = false;
  QColor ultimoPreench_, ultimoTraco_;
  double ultimaLargura_ = -1;
  QByteArray ultimoEstilo_;
};

class Dispositivo : public QPaintDevice {
 public:
  explicit Dispositivo(Motor* m) : motor_(m) {}
  ~Dispositivo() override = default;
  QSizeF mm;
  QPaintEngine* paintEngine() const override { return motor_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return int(std::lround(mm.width() / 25.4 * kDpi));
      case PdmHeight: return int(std::lround(mm.height() / 25.4 * kDpi));
      case PdmWidthMM: return int(std::lround(mm.width()));
      case PdmHeightMM: return int(std::lround(mm.height()));
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return kDpi;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  Motor* motor_;
};

QByteArray TextoPdf(const QString& s) {
  QByteArray r = "<FEFF";
  for (QChar c : s) Hex4(r, c.unicode());
  r += '>';
  return r;
}

}  // namespace

bool& PdfTextThroughPainter() {
  static bool sempre = false;
  return sempre;
}

bool DrawPlainTextOnPdf(QPainter& p, const QPointF& at, const QString& text) {
  auto* motor = dynamic_cast<Motor*>(p.paintEngine());
  if (!motor || PdfTextThroughPainter()) return false;
  const QFont& font = p.font();
  if (font.underline() || font.overline() || font.strikeOut()) return false;
  // Latin text only: no control character, combining mark, right-to-left or other script that the
  // text layout would shape or reorder.
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() >= 0x0300 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) return false;
  // An empty path draws nothing; drawing it hands the painter's state (pen, transform, clip) to the
  // engine as any drawing does.
  p.drawPath(QPainterPath());
  // The painter starts a line at its position in 1/64 of a unit, as its text drawing does.
  const QPointF inicio(static_cast<int>(at.x() * 64.0) / 64.0, at.y());
  return motor->Texto(inicio, text, font);
}

QByteArray PdfDocument(const TPageList& pages, const QString& title) {
  std::lock_guard<std::mutex> trava(Trava());
  Documento doc;
  doc.out.reserve(1 << 17);
  doc.out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  Motor motor;
  motor.doc = &doc;
  Dispositivo dispositivo(&motor);
  std::vector<QSize> tamanhos;
  for (const TReportPage& pagina : pages) {
    const QSizeF mm = pagina.SizeMm.isValid() && !pagina.SizeMm.isEmpty() ? pagina.SizeMm : QSizeF(210, 297);
    const QSize pontos(int(std::lround(mm.width() / 25.4 * 72)), int(std::lround(mm.height() / 25.4 * 72)));
    dispositivo.mm = mm;
    motor.alturaPontos = pontos.height();
    QPainter p;
    if (!p.begin(&dispositivo)) return QByteArray();
    p.scale(kDpi / kUnitsPerInch, kDpi / kUnitsPerInch);
    pagina.Paint(p);
    if (!p.end()) return QByteArray();
    const int conteudo = doc.Novo(), objPagina = doc.Novo();
    ComecarObjeto(doc.out, doc.offsets, conteudo);
    Stream(doc.out, "/Filter /FlateDecode", Deflate(motor.conteudo, 1));
    ComecarObjeto(doc.out, doc.offsets, objPagina);
    doc.out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    Int(doc.out, pontos.width());
    doc.out += ' ';
    Int(doc.out, pontos.height());
    doc.out += "] /Resources 4 0 R /Contents ";
    Ref(doc.out, conteudo);
    doc.out += " >>\nendobj\n";
    doc.paginas.push_back(objPagina);
  }
  if (doc.paginas.empty()) {
    // A document holds at least one page: an empty A4 sheet.
    const int conteudo = doc.Novo(), objPagina = doc.Novo();
    ComecarObjeto(doc.out, doc.offsets, conteudo);
    Stream(doc.out, QByteArray(), QByteArray());
    ComecarObjeto(doc.out, doc.offsets, objPagina);
    doc.out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 4 0 R /Contents ";
    Ref(doc.out, conteudo);
    doc.out += " >>\nendobj\n";
    doc.paginas.push_back(objPagina);
  }
  for (auto& [face, primeiro] : doc.fontes) face->Escrever(doc.out, doc.offsets, primeiro);

  QByteArray& out = doc.out;
  ComecarObjeto(out, doc.offsets, 4);
  out += "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
  for (size_t i = 0; i < doc.fontes.size(); ++i) {
    out += " /F";
    Int(out, int(i) + 1);
    out += ' ';
    Ref(out, doc.fontes[i].second);
  }
  out += " >> /XObject <<";
  for (size_t i = 0; i < doc.imagens.size(); ++i) {
    out += " /Im";
    Int(out, int(i) + 1);
    out += ' ';
    Ref(out, doc.imagens[i]);
  }
  out += " >> >>\nendobj\n";
  ComecarObjeto(out, doc.offsets, 2);
  out += "<< /Type /Pages /Kids [";
  for (int n : doc.paginas) {
    out += ' ';
    Ref(out, n);
  }
  out += " ] /Count ";
  Int(out, int(doc.paginas.size()));
  out += " >>\nendobj\n";
  ComecarObjeto(out, doc.offsets, 1);
  out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  ComecarObjeto(out, doc.offsets, 3);
  out += "<< /Creator " + TextoPdf(QStringLiteral("Kolva")) + " /Producer " + TextoPdf(QStringLiteral("Kolva"));
  if (!title.isEmpty()) out += " /Title " + TextoPdf(title);
  out += " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
         "Z) >>\nendobj\n";

  const int total = doc.proximo;
  doc.offsets.resize(total, -1);
  const qint64 xref = out.size();
  out += "xref\n0 ";
  Int(out, total);
  out += "\n0000000000 65535 f \n";
  for (int i = 1; i < total; ++i) {
    char linha[48];
    std::snprintf(linha, sizeof linha, "%010lld 00000 n \n", static_cast<long long>(std::max<qint64>(0, doc.offsets[i])));
    out += linha;
  }
  out += "trailer\n<< /Size ";
  Int(out, total);
  out += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
  Int(out, xref);
  out += "\n%%EOF\n";
  return out;
}

}  // namespace rpt
