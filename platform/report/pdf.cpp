// Report pages to PDF through our own paint engine. The pages are painted on a device of 1200 dots an
// inch (as the printer and the PDF writer of Qt report), and the engine writes each drawing as PDF
// operators in device coordinates under one matrix that maps them to points.
//
// Fonts: a TrueType font is embedded as a subset holding the glyphs the document shows, numbered in
// the order it first shows them (the text shows them by these numbers through the Identity encoding),
// without hinting instructions, with their widths and a map back to Unicode for copying and searching
// the text. A subset is compressed once while documents show the same glyphs (a form's captions);
// each glyph is read out of the face once in the process. Images are compressed once while they
// repeat.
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

// The glyphs of one face that a document shows, numbered in the order the document first shows them
// (0 stays the missing glyph). The font program written into the file holds these glyphs only, under
// these numbers, so a one-page slip carries the few dozen glyphs it prints rather than a whole
// alphabet.
struct GlifosDoDocumento {
  static constexpr quint16 kNenhum = 0xFFFF;
  std::vector<quint16> glifos{0};    // number in the file -> glyph of the face
  std::vector<quint16> numero{0};    // glyph of the face -> number in the file (kNenhum: not shown)

  quint16 Numero(quint16 glifo) {
    if (glifo >= numero.size()) numero.resize(size_t(glifo) + 1, kNenhum);
    quint16& n = numero[glifo];
    if (n == kNenhum) {
      n = quint16(glifos.size());
      glifos.push_back(glifo);
    }
    return n;
  }
};

class Face {
 public:
  // Null when the font has no TrueType outlines (its text is then drawn as outlines).
  static Face* For(const QFont& font);

  // The glyph of a character; 0 (the missing glyph) when the font has none.
  quint16 Glyph(char32_t c);
  double Escala() const { return 1000.0 / upem_; }

  // The objects of this face in a file, numbered from `primeiro` (five objects), holding the glyphs
  // the document shows (the parts of its composite glyphs are numbered into `usados` here).
  void Escrever(QByteArray& out, std::vector<qint64>& offsets, int primeiro, GlifosDoDocumento& usados);

 private:
  // A glyph's outline as the file carries it: without its hinting instructions (the page is drawn at
  // the printer's or the viewer's resolution, where they change nothing a reader sees), and for a
  // composite glyph where in it the numbers of its parts are.
  struct Glifo {
    bool pronto = false;
    QByteArray dados;
    std::vector<std::pair<int, quint16>> partes;   // offset of the part's number in `dados`, the part
  };
  // What a set of glyphs becomes in a file, kept while documents show the same glyphs in the same
  // order (the captions of a form in a bold face do on every slip).
  struct Subconjunto {
    QByteArray programaZ, unicodeZ, larguras, nomeBase;
    int tamanhoPrograma = 0;
  };

  bool Carregar(const QRawFont& raw);
  const Glifo& Dados(quint16 g);
  const Subconjunto& Montar(const std::vector<quint16>& glifos);
  QByteArray Programa(const std::vector<quint16>& glifos);
  QByteArray MapaUnicode(const std::vector<quint16>& glifos) const;
  QString NomePostScript() const;
  void Metricas(quint16 g, quint16& avanco, qint16& esquerda) const;

  QRawFont raw_;
  QByteArray head_, hhea_, maxp_, hmtx_, loca_, glyf_, post_, os2_, name_;
  int glifos_ = 0, upem_ = 1000, formatoLoca_ = 0, metricas_ = 0;
  std::unordered_map<char32_t, quint16> glifoDe_;
  std::map<quint16, char32_t> unicode_;          // glyph -> the character it shows
  std::vector<Glifo> prontos_;                   // by glyph, made on first use
  QHash<QByteArray, Subconjunto> subconjuntos_;  // by the glyphs' numbers in file order
  QByteArray descritor_;                         // the font descriptor after its name
  QString nomePostScript_;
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
  // A page goes from one font to another at every box (captions, values, bold, sizes): the face of
  // each font already seen is kept, as finding it again through the font database costs more than
  // drawing the text.
  static QHash<QFont, Face*> vistas;
  if (auto it = vistas.constFind(font); it != vistas.cend()) return it.value();
  if (vistas.size() >= 256) vistas.clear();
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
  vistas.insert(font, f);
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
  post_ = raw.fontTable("post");
  os2_ = raw.fontTable("OS/2");
  name_ = raw.fontTable("name");
  upem_ = std::max<int>(16, U16(head_, 18));
  formatoLoca_ = S16(head_, 50);
  glifos_ = U16(maxp_, 4);
  metricas_ = U16(hhea_, 34);
  if (glifos_ == 0 || metricas_ == 0 || metricas_ > glifos_ || hmtx_.size() < metricas_ * 4 ||
      loca_.size() < (glifos_ + 1) * (formatoLoca_ ? 4 : 2))
    return false;
  prontos_.resize(size_t(glifos_));
  nomePostScript_ = NomePostScript();
  const double e = Escala();
  const int italico = S16(post_, 4);
  const int ascent = S16(hhea_, 4), descent = S16(hhea_, 6);
  const int altMaiusc = U16(os2_, 0) >= 2 && os2_.size() >= 90 ? S16(os2_, 88) : ascent;
  descritor_ = " /Flags ";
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
  if (glifo != 0) unicode_.emplace(glifo, c);
  return glifo;
}

const Face::Glifo& Face::Dados(quint16 g) {
  static const Glifo vazio{true, {}, {}};
  if (g >= glifos_) return vazio;
  Glifo& r = prontos_[g];
  if (r.pronto) return r;
  r.pronto = true;
  const qint64 ini = formatoLoca_ ? U32(loca_, g * 4) : qint64(U16(loca_, g * 2)) * 2;
  const qint64 fim = formatoLoca_ ? U32(loca_, g * 4 + 4) : qint64(U16(loca_, g * 2 + 2)) * 2;
  if (fim - ini < 10 || fim > glyf_.size()) return r;   // an empty glyph (a space)
  const QByteArray original = glyf_.mid(ini, fim - ini);
  const int contornos = S16(original, 0);
  if (contornos >= 0) {
    // Header and contour ends, an empty instruction list, then the flags and points.
    const int instrucoes = 10 + 2 * contornos;
    if (instrucoes + 2 > original.size()) return r;
    const int depois = instrucoes + 2 + U16(original, instrucoes);
    if (depois > original.size()) return r;
    r.dados = original.left(instrucoes);
    r.dados.append(2, '\0');
    r.dados.append(original.mid(depois));
    return r;
  }
  // A composite glyph: its parts, each with its flags, number, offsets and scale; the instructions
  // after the last part are left out.
  int at = 10;
  for (int guarda = 0; guarda < 64 && at + 4 <= original.size(); ++guarda) {
    const quint16 flags = U16(original, at);
    r.partes.emplace_back(at + 2, U16(original, at + 2));
    int tamanho = 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008) tamanho += 2;
    else if (flags & 0x0040) tamanho += 4;
    else if (flags & 0x0080) tamanho += 8;
    if (at + tamanho > original.size()) break;
    if (!(flags & 0x0020)) {
      r.dados = original.left(at + tamanho);
      Put16(r.dados, at, flags & ~quint16(0x0100));   // no instructions follow
      return r;
    }
    at += tamanho;
  }
  r.partes.clear();   // a composite glyph cut short: shown as empty
  return r;
}

void Face::Metricas(quint16 g, quint16& avanco, qint16& esquerda) const {
  if (g < metricas_) {
    avanco = U16(hmtx_, g * 4);
    esquerda = S16(hmtx_, g * 4 + 2);
  } else {
    avanco = U16(hmtx_, (metricas_ - 1) * 4);
    esquerda = S16(hmtx_, metricas_ * 4 + (g - metricas_) * 2);
  }
}

// The font program: the tables that a TrueType font embedded in a PDF needs, holding the document's
// glyphs under their numbers in the file (the parts of a composite glyph renumbered with them).
QByteArray Face::Programa(const std::vector<quint16>& glifos) {
  std::unordered_map<quint16, quint16> numero;
  for (size_t i = 0; i < glifos.size(); ++i) numero.emplace(glifos[i], quint16(i));
  const quint16 n = quint16(glifos.size());
  QByteArray glyf, loca, hmtx;
  loca.reserve((n + 1) * 4);
  hmtx.reserve(n * 4);
  for (quint16 g : glifos) {
    Append32(loca, quint32(glyf.size()));
    const Glifo& d = Dados(g);
    const qsizetype inicio = glyf.size();
    glyf.append(d.dados);
    for (const auto& [at, parte] : d.partes) {
      auto it = numero.find(parte);
      Put16(glyf, int(inicio + at), it != numero.end() ? it->second : 0);
    }
    while (glyf.size() % 4) glyf.append('\0');
    quint16 avanco = 0;
    qint16 esquerda = 0;
    Metricas(g, avanco, esquerda);
    Append16(hmtx, avanco);
    Append16(hmtx, quint16(esquerda));
  }
  Append32(loca, quint32(glyf.size()));
  QByteArray head = head_.left(54), hhea = hhea_.left(36), maxp = maxp_;
  for (int i = 8; i < 12; ++i) head[i] = 0;   // checkSumAdjustment
  Put16(head, 50, 1);                         // long offsets in loca
  Put16(hhea, 34, n);                         // every glyph with its own advance
  Put16(maxp, 4, n);

  struct Tabela {
    const char* tag;
    const QByteArray* dados;
  };
  const Tabela tabelas[] = {{"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
                            {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}};
  const int tabs = int(std::size(tabelas));
  int potencia = 1, expoente = 0;
  while (potencia * 2 <= tabs) {
    potencia *= 2;
    ++expoente;
  }
  QByteArray out;
  out.reserve(12 + 16 * tabs + glyf.size() + loca.size() + hmtx.size() + 160);
  Append32(out, 0x00010000);
  Append16(out, quint16(tabs));
  Append16(out, quint16(potencia * 16));
  Append16(out, quint16(expoente));
  Append16(out, quint16(tabs * 16 - potencia * 16));
  quint32 offset = 12 + 16 * tabs;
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

QByteArray Face::MapaUnicode(const std::vector<quint16>& glifos) const {
  QByteArray m =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<quint16, char32_t>> pares;
  for (size_t i = 1; i < glifos.size(); ++i)
    if (auto it = unicode_.find(glifos[i]); it != unicode_.end()) pares.emplace_back(quint16(i), it->second);
  for (size_t ini = 0; ini < pares.size(); ini += 100) {
    const size_t fim = std::min(pares.size(), ini + 100);
    Int(m, int(fim - ini));
    m += " beginbfchar\n";
    for (size_t k = ini; k < fim; ++k) {
      m += '<';
      Hex4(m, pares[k].first);
      m += "> <";
      if (pares[k].second > 0xFFFF) {
        Hex4(m, QChar::highSurrogate(pares[k].second));
        Hex4(m, QChar::lowSurrogate(pares[k].second));
      } else {
        Hex4(m, pares[k].second);
      }
      m += ">\n";
    }
    m += "endbfchar\n";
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

const Face::Subconjunto& Face::Montar(const std::vector<quint16>& glifos) {
  const QByteArray chave(reinterpret_cast<const char*>(glifos.data()), qsizetype(glifos.size() * sizeof(quint16)));
  if (auto it = subconjuntos_.constFind(chave); it != subconjuntos_.cend()) return it.value();
  if (subconjuntos_.size() >= 32) subconjuntos_.clear();
  Subconjunto s;
  const QByteArray programa = Programa(glifos);
  s.tamanhoPrograma = int(programa.size());
  s.programaZ = Deflate(programa, 6);
  s.unicodeZ = Deflate(MapaUnicode(glifos), 6);
  // A subset tag of six capitals that changes with the subset.
  size_t h = qHash(nomePostScript_);
  for (quint16 g : glifos) h = h * 31 + g;
  QByteArray tag;
  for (int i = 0; i < 6; ++i) {
    tag += char('A' + h % 26);
    h /= 26;
  }
  s.nomeBase = tag + '+' + nomePostScript_.toLatin1();
  // Widths of the glyphs by their numbers in the file, in thousandths of the em.
  s.larguras = "/W [0 [";
  for (quint16 g : glifos) {
    quint16 avanco = 0;
    qint16 esquerda = 0;
    Metricas(g, avanco, esquerda);
    Int(s.larguras, std::lround(avanco * Escala()));
    s.larguras += ' ';
  }
  s.larguras += "]]";
  return subconjuntos_.insert(chave, std::move(s)).value();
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

void Face::Escrever(QByteArray& out, std::vector<qint64>& offsets, int primeiro, GlifosDoDocumento& usados) {
  // The parts of composite glyphs (an accented letter is its letter and its accent) go into the file
  // with them; a part may itself be composite.
  for (size_t i = 0; i < usados.glifos.size(); ++i)
    for (const auto& parte : Dados(usados.glifos[i]).partes) usados.Numero(parte.second);
  const Subconjunto& s = Montar(usados.glifos);
  ComecarObjeto(out, offsets, primeiro);
  out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + s.nomeBase + " /Encoding /Identity-H /DescendantFonts [";
  Ref(out, primeiro + 1);
  out += "] /ToUnicode ";
  Ref(out, primeiro + 4);
  out += " >>\nendobj\n";
  ComecarObjeto(out, offsets, primeiro + 1);
  out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + s.nomeBase +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
  Ref(out, primeiro + 2);
  out += " /CIDToGIDMap /Identity " + s.larguras + " >>\nendobj\n";
  ComecarObjeto(out, offsets, primeiro + 2);
  out += "<< /Type /FontDescriptor /FontName /" + s.nomeBase + descritor_ + " /FontFile2 ";
  Ref(out, primeiro + 3);
  out += " >>\nendobj\n";
  ComecarObjeto(out, offsets, primeiro + 3);
  QByteArray d = "/Filter /FlateDecode /Length1 ";
  Int(d, s.tamanhoPrograma);
  Stream(out, d, s.programaZ);
  ComecarObjeto(out, offsets, primeiro + 4);
  Stream(out, "/Filter /FlateDecode", s.unicodeZ);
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
  struct Fonte {
    Face* face;
    int primeiro;   // its first object
    GlifosDoDocumento usados;
  };
  std::vector<Fonte> fontes;
  std::vector<int> imagens;                                // image objects by resource number
  QHash<const Imagem*, int> imagemNumero;                  // image -> resource number
  std::vector<std::shared_ptr<const Imagem>> mantidas;

  int Novo(int n = 1) {
    const int r = proximo;
    proximo += n;
    return r;
  }
  // The resource number of a face (from 1), and its glyphs in this document.
  int FonteRecurso(Face* f) {
    for (size_t i = 0; i < fontes.size(); ++i)
      if (fontes[i].face == f) return int(i) + 1;
    fontes.push_back({f, Novo(5), {}});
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
    const int f = doc->FonteRecurso(face);
    GlifosDoDocumento& usados = doc->fontes[size_t(f - 1)].usados;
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
      Hex4(conteudo, usados.Numero(face->Glyph(c)));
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
  for (auto& fonte : doc.fontes) fonte.face->Escrever(doc.out, doc.offsets, fonte.primeiro, fonte.usados);

  QByteArray& out = doc.out;
  ComecarObjeto(out, doc.offsets, 4);
  out += "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
  for (size_t i = 0; i < doc.fontes.size(); ++i) {
    out += " /F";
    Int(out, int(i) + 1);
    out += ' ';
    Ref(out, doc.fontes[i].primeiro);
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
