// The collection of titles: its list, the dispatch of remittance and return files to the bank's rule
// class, and the plain-text report.
#include "bankslip/ztremessa.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

#include "bankslip/ztbancos.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/messages.h"
#include "platform/rtl/format.h"

namespace bankslip {

// ---------------------------------------------------------------------------------------------
// Lines of a return file

struct TztLinhasRetorno::Arquivo {
  QFile arquivo;
  // Uninitialized because only the stretch from pos to fim is ever looked at, and read() fills
  // that stretch first.
  QByteArray dados = QByteArray(1 << 20, Qt::Uninitialized);
  // Unread bytes are dados[pos, fim), with pos <= fim <= dados.size(); both are offsets, not
  // pointers, so they survive a resize of dados.
  qsizetype pos = 0, fim = 0;
  // Set once read() gives 0 bytes. From then on a last line without an end, or a final lone CR,
  // counts as complete.
  bool acabou = false;
  // Used just for lines with bytes 0x80 to 0x9F. isValid() is checked at each such line, with
  // Latin-1 as the fallback where Qt offers no such codec.
  QStringDecoder ansi{"windows-1252"};
};

// Opens the file and fills the window of up to four lines at once, so that the first line and the
// three after it can be looked at before any Avancar. A shorter file leaves prontas_ below 4.
TztLinhasRetorno::TztLinhasRetorno(const QString& arquivo) : arquivo_(std::make_unique<Arquivo>()) {
  arquivo_->arquivo.setFileName(arquivo);
  if (!arquivo_->arquivo.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("Não foi possível abrir o arquivo %1: %2.").arg(arquivo, rtl::FileErrorReason(arquivo_->arquivo)));
  while (prontas_ < 4 && LerDoArquivo(janela_[prontas_])) ++prontas_;
}

// Keeps the address of the list, not a copy: the list must outlive this object and stay unchanged
// while it is read. proximaDaLista_ is the index of the next line that has not yet entered the
// window.
TztLinhasRetorno::TztLinhasRetorno(const rtl::TStringList& linhas) : lista_(&linhas) {
  while (prontas_ < 4 && proximaDaLista_ < linhas.Count()) janela_[prontas_++] = linhas[proximaDaLista_++];
}

// Defined here because unique_ptr needs the complete Arquivo to delete it, and that type is
// complete only in this source file.
TztLinhasRetorno::~TztLinhasRetorno() = default;

// The line k places after the current one, k counting from 0 (the current line) to 3. The window
// is a ring of four slots: with inicio_ 3 and k 2 the line is in slot 5 % 4 = 1. Past the end of
// the source it gives an empty string, so a caller that must tell an empty line from no line has
// to check how many follow. The reference holds until Avancar reuses that slot.
const QString& TztLinhasRetorno::Adiante(int k) const {
  static const QString nenhuma;
  return k < prontas_ ? janela_[(inicio_ + k) % 4] : nenhuma;
}

// Steps to the next line. Stepping off the last line still counts in numero_ but returns false, as
// does each later call, which changes nothing.
bool TztLinhasRetorno::Avancar() {
  if (prontas_ == 0) return false;
  // With a full window the slot left behind is also the one just after the newest line. With
  // inicio_ 1, the lines sit in 1, 2, 3, 0; after the step the window starts at 2 and its fourth
  // place is (2 + 3) % 4 = 1. A window that is not full means the source has run out, so nothing
  // is put in the slot.
  const int livre = inicio_;
  inicio_ = (inicio_ + 1) % 4;
  --prontas_;
  ++numero_;
  // The line left behind makes room for the next one of the source.
  QString& linha = janela_[livre];
  if (lista_) {
    // At the end of the list the window just shrinks, one line for each step, until prontas_ is 0.
    if (proximaDaLista_ < lista_->Count()) {
      linha = (*lista_)[proximaDaLista_++];
      ++prontas_;
    }
  } else if (LerDoArquivo(linha)) {
    ++prontas_;
  }
  return prontas_ > 0;
}

namespace {

// Whether a byte of the text lies in 0x80 to 0x9F, where Windows-1252 differs from Latin-1. A block
// of 64 bytes without a byte above 0x7F (the usual return file is plain ASCII) is passed at once;
// eight bytes at a time after that: a byte 100xxxxx becomes zero under the mask and the xor.
bool ForaDoLatin1(const char* p, qsizetype n) {
  // Shared by the three loops: each goes on where the one before stopped, so no byte is tested
  // twice or left out.
  qsizetype i = 0;
#if defined(__SSE2__)
  // The mask keeps the top three bits of a byte; 100 in them is exactly the range 0x80 to 0x9F.
  const __m128i mascara = _mm_set1_epi8(char(0xE0)), controle = _mm_set1_epi8(char(0x80));
  for (; i + 64 <= n; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48));
    // movemask collects the top bit of each byte, so one test of the four blocks joined by OR
    // shows whether any of the 64 bytes is above 0x7F.
    if (!_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) continue;
    // A byte above 0x7F need not be in the range: 0xE7 (ç) gives 0xE0 under the mask and passes,
    // while 0x93 gives 0x80 and ends the search.
    for (const __m128i x : {a, b, c, d})
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, mascara), controle))) return true;
  }
#endif
  // Takes the up to 63 bytes left by the blocks above, or the whole text where SSE2 is absent.
  for (; i + 8 <= n; i += 8) {
    quint64 w;
    // memcpy instead of a cast, since p + i need not be aligned for a 64-bit read.
    std::memcpy(&w, p + i, 8);
    if (!(w & 0x8080808080808080ULL)) continue;
    // Per byte: 0x93 becomes 0x80 and then 0x00; 0xE7 becomes 0xE0 and then 0x60; the letter A,
    // 0x41, becomes 0x40 and then 0xC0.
    const quint64 x = (w & 0xE0E0E0E0E0E0E0E0ULL) ^ 0x8080808080808080ULL;
    // The usual test for a zero byte in a word: the result is nonzero exactly when some byte of x
    // is zero. The order of the bytes in memory does not matter to it.
    if ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) return true;
  }
  // The last bytes, at most seven, one by one.
  for (; i < n; ++i)
    if ((uchar(p[i]) & 0xE0) == 0x80) return true;
  return false;
}

}  // namespace

// One line of the file into linha, its end (CR LF, LF or CR) left out; false at the end of the file.
bool TztLinhasRetorno::LerDoArquivo(QString& linha) {
  // Each pass looks for a line end in the unread bytes. If there is a whole line it is handed out;
  // if not, more is read behind those bytes and the search starts again from the beginning of the
  // line.
  Arquivo& a = *arquivo_;
  for (;;) {
    const char* ini = a.dados.constData() + a.pos;
    const qsizetype disponivel = a.fim - a.pos;
    // The LF is sought first and the CR only before it, so p ends on whichever comes first. In
    // "AB", CR, LF, "CD" the LF is at 3 and the CR at 2: the line is 2 characters long and 2 more
    // are skipped.
    const char* p = static_cast<const char*>(std::memchr(ini, '\n', size_t(disponivel)));
    const qsizetype ateLF = p ? p - ini : disponivel;
    if (const void* cr = std::memchr(ini, '\r', size_t(ateLF))) p = static_cast<const char*>(cr);
    const char* fim = ini + disponivel;
    // A CR that ends what is read may be the first half of a CR LF: read on before deciding.
    const bool completa = p && !(*p == '\r' && p + 1 == fim && !a.acabou);
    // The second case is a last line without a line end. A file that does end in one leaves
    // nothing unread here, so it gives no extra empty line.
    if (completa || (a.acabou && disponivel > 0)) {
      const qsizetype n = p ? p - ini : disponivel;
      // Outside 0x80 to 0x9F the two encodings agree, so the cheaper Latin-1 copy gives the same
      // text.
      if (!ForaDoLatin1(ini, n) || !a.ansi.isValid())
        linha = QLatin1StringView(ini, n);  // keeps the line's own buffer when it is large enough
      else
        linha = a.ansi.decode(QByteArrayView(ini, n));
      // First past the text, then past its end: 2 for CR LF, 1 for a lone CR or LF, none for a
      // last line without an end.
      a.pos += n;
      if (p) a.pos += (*p == '\r' && p + 1 < fim && p[1] == '\n') ? 2 : 1;
      return true;
    }
    if (a.acabou) return false;
    // Keep what is left of the line and read more behind it (a longer line than the buffer grows it).
    if (a.pos > 0 && disponivel > 0) std::memmove(a.dados.data(), ini, size_t(disponivel));
    // The unread bytes now start at offset 0 and fim is their count; ini is out of date from here
    // and is set again on the next pass.
    a.pos = 0;
    a.fim = disponivel;
    // Reached only when a full buffer holds no complete line. Without the larger buffer the read
    // below would have no room, return 0 and be taken for the end of the file.
    if (a.fim == a.dados.size()) a.dados.resize(a.dados.size() * 2);
    const qint64 lidos = a.arquivo.read(a.dados.data() + a.fim, a.dados.size() - a.fim);
    if (lidos < 0)
      throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(a.arquivo.fileName(), rtl::FileErrorReason(a.arquivo)));
    // The loop runs once more after this, so that the bytes still unread come out as the last
    // line.
    if (lidos == 0) a.acabou = true;
    a.fim += lidos;
  }
}

// ---------------------------------------------------------------------------------------------
// Title list

void TztTituloList::ConferirIndice(int Index, int limite) const {
  // limite is the highest index allowed, itself included: Count() - 1 for an existing title,
  // Count() for an insertion at the end. In an empty list the first form is -1, so each index
  // fails.
  if (Index < 0 || Index > limite) throw rtl::Exception(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Stores a copy made by Assign, so later changes to ATitulo do not reach the list and the caller
// keeps its own title. The copy is a plain TztTitulo: members added by a derived class are not in
// it. Returns the index of the copy.
int TztTituloList::Add(const TztTitulo& ATitulo) {
  auto copia = std::make_unique<TztTitulo>();
  copia->Assign(ATitulo);
  itens_.push_back(std::move(copia));
  return Count() - 1;
}

// A const list still gives out a title that can be written. The reference stays good when other
// titles are added, since the list holds pointers, and ends when this title is removed or
// replaced.
TztTitulo& TztTituloList::GetItem(int Index) const {
  ConferirIndice(Index, Count() - 1);
  return *itens_[size_t(Index)];
}

// The list takes ownership of ATitulo and destroys the title that was there. When the index is
// refused the caller still owns ATitulo.
void TztTituloList::SetItem(int Index, TztTitulo* ATitulo) {
  ConferirIndice(Index, Count() - 1);
  // reset() with the pointer already held would delete the title and keep its dangling address.
  if (itens_[size_t(Index)].get() == ATitulo) return;
  itens_[size_t(Index)].reset(ATitulo);
}

// Takes ownership, unlike Add. Index may equal Count(), which appends; titles from Index on move
// up by one.
void TztTituloList::Insert(int Index, TztTitulo* ATitulo) {
  ConferirIndice(Index, Count());
  itens_.insert(itens_.begin() + Index, std::unique_ptr<TztTitulo>(ATitulo));
}

// Compares addresses, not contents: a title passed to Add is not found by its own address, because
// the list holds a copy.
int TztTituloList::IndexOf(const TztTitulo* ATitulo) const {
  for (int i = 0; i < Count(); ++i)
    if (itens_[size_t(i)].get() == ATitulo) return i;
  return -1;
}

// Destroys the title when it is in the list, so ATitulo must not be used after a result of 0 or
// more. That result is the index it had; -1 means it was not found and still belongs to the
// caller.
int TztTituloList::Remove(TztTitulo* ATitulo) {
  const int i = IndexOf(ATitulo);
  if (i >= 0) itens_.erase(itens_.begin() + i);
  return i;
}

// Destroys the title; those after it move down by one, so a loop that deletes several should run
// from the last index to the first.
void TztTituloList::Delete(int Index) {
  ConferirIndice(Index, Count() - 1);
  itens_.erase(itens_.begin() + Index);
}

// ---------------------------------------------------------------------------------------------
// Remittance and return files

namespace {

// The bank's rule class, one instance for the call.
std::unique_ptr<TztRegraBanco> RegraDoBanco(const QString& codigo, QStringView operacao, const char* semOperacao) {
  // Two refusals are kept apart: a bank without a rule class, and a rule class that does not
  // publish the operation asked for. semOperacao is the second message, in UTF-8, with %1 for the
  // bank code.
  const TztFabricaRegra fabrica = ProcurarClassePorCodigo(codigo);
  if (!fabrica)
    throw rtl::Exception(
        QStringLiteral("Processamento de arquivos remessa / retorno para o banco %1 não está disponível").arg(codigo));
  std::unique_ptr<TztRegraBanco> regra = fabrica();
  if (!regra->PublicaOperacao(operacao)) throw rtl::Exception(QString::fromUtf8(semOperacao).arg(codigo));
  return regra;
}

// Copies the n characters at p to o, one byte each, when they are all ASCII (eight at a time where
// the processor can); false, with o partly written, at the first that is not.
bool CopiarAscii(const char16_t* p, qsizetype n, char* o) {
  qsizetype i = 0;
#if defined(__SSE2__)
  // Any UTF-16 unit of 128 or more keeps a bit under 0xFF80: ç, 0x00E7, leaves 0x0080, while A,
  // 0x0041, leaves 0.
  const __m128i alto = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // 0xFFFF means that all eight units compared equal to zero, two mask bits for each.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, alto), _mm_setzero_si128())) != 0xFFFF) return false;
    // packus narrows the eight units to eight bytes, and storel writes only those eight, so
    // nothing is written past o + n.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(v, v));
  }
#endif
  // The units left after the blocks of eight, or the whole text without SSE2.
  for (; i < n; ++i) {
    if (p[i] >= 128) return false;
    o[i] = char(p[i]);
  }
  return true;
}

// The remittance file written as its lines come, in the encoding and with the line ends of
// rtl::TStringList::SaveToFile. The lines are kept in a buffer of about a megabyte; the file is
// opened when the buffer first fills (so that a small file is written only once it is whole) and is
// moved into place by Concluir. Without Concluir nothing is left on disk.
class SaidaArquivo : public TztSaidaRemessa {
 public:
  // The extra 1024 bytes leave room for the line that carries the buffer past kBuffer: at one byte
  // short of the limit, a line of 400 characters with its CR LF still fits without a new
  // allocation.
  explicit SaidaArquivo(const QString& nome) : arquivo_(nome), ansi_("windows-1252") { buffer_.reserve(kBuffer + 1024); }

  // To be called once, after the last line: it writes what is still in the buffer and then lets
  // QSaveFile put the finished file under its real name. If it is not reached, as when an
  // exception passes, QSaveFile discards its temporary file.
  void Concluir() {
    Gravar();
    if (!arquivo_.commit()) Falhar();
  }

 protected:
  void Escrever(const QString& l) override {
    // Plain ASCII, the usual content of a bank file, is copied as it is.
    const qsizetype at = buffer_.size();
    // Makes room for one byte per character, which is what ASCII needs, so that the copy goes
    // straight into the buffer.
    buffer_.resize(at + l.size());
    if (!CopiarAscii(reinterpret_cast<const char16_t*>(l.constData()), l.size(), buffer_.data() + at)) {
      // Drops the partly copied line before it is appended again in its encoded form.
      buffer_.resize(at);
      buffer_ += ansi_.isValid() ? QByteArray(ansi_.encode(l)) : l.toLatin1();
    }
    buffer_ += "\r\n";
    if (buffer_.size() >= kBuffer) Gravar();
  }

 private:
  static constexpr qsizetype kBuffer = 1 << 20;

  void Gravar() {
    // Unbuffered, so that a write cut short (a full disk) shows in the count written.
    if (!arquivo_.isOpen() && !arquivo_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) Falhar();
    // Compares the count, because a short write returns fewer bytes than asked for and not an
    // error.
    if (arquivo_.write(buffer_) != buffer_.size()) Falhar();
    buffer_.resize(0);   // the buffer keeps its room
  }
  // Called straight after the operation that failed, while the file object still holds the reason.
  [[noreturn]] void Falhar() {
    throw rtl::Exception(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(arquivo_.fileName(), rtl::FileErrorReason(arquivo_)));
  }

  QSaveFile arquivo_;
  QStringEncoder ansi_;
  QByteArray buffer_;
};

}  // namespace

bool TztCobranca::GerarRemessa() {
  if (titulos_.Count() == 0)
    throw rtl::Exception(
        QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
  // A collection last used for a return file is turned back to remittance; the test remittance
  // mode is kept.
  if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
  // The first title decides the bank for the whole file. The code is filled with zeros on the left
  // to three places, so "1" looks up "001".
  const QString codigo = FormatarCampo(titulos_[0].Cedente().ContaBancaria().Banco.Codigo(), 3, false, QChar('0'));
  const std::unique_ptr<TztRegraBanco> regra =
      RegraDoBanco(codigo, u"GerarRemessa", "A geração de arquivo remessa para o banco %1 não está disponível");
  // The lines go to the file as they are made, but the file appears only once it is complete: a
  // title that the bank refuses leaves no file behind (nor the one it was to replace).
  SaidaArquivo arquivo(NomeArquivo);
  const bool feito = regra->GerarRemessaEm(this, arquivo);
  // When the rule class returns false, Concluir is skipped and a file already at NomeArquivo stays
  // as it was.
  if (feito) arquivo.Concluir();
  return feito;
}

bool TztCobranca::LerRetorno() {
  // Cleared before any check, so every failure below leaves an empty list and not the titles of an
  // earlier file.
  titulos_.Clear();
  if (!QFileInfo(NomeArquivo).isFile())
    throw rtl::Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(NomeArquivo));
  // The file is read line by line as the bank's reader goes.
  TztLinhasRetorno retorno(NomeArquivo);
  if (!retorno.Seguem(2)) return false;  // fewer than three lines

  // Refers to the reader's own window. It is used just up to the copy into codigo, before the rule
  // class starts to move through the lines.
  const QString& primeira = retorno.Linha();
  QString codigo;
  // The length of the first line tells the layouts apart, so a line cut or padded to another
  // length is refused as neither.
  if (primeira.size() == 240) {
    LayoutArquivo = laCNAB240;
    // Index 142 is position 143 counted from 1. The length test above makes this access valid.
    if (primeira[142] != u'2')
      throw rtl::Exception(NomeArquivo +
                           QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
    codigo = primeira.left(3);
  } else if (primeira.size() == 400) {
    LayoutArquivo = laCNAB400;
    if (!primeira.startsWith(QLatin1StringView("02RETORNO01COBRANCA")))
      throw rtl::Exception(NomeArquivo +
                           QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
    // Index 76, that is positions 77 to 79 counted from 1; the 240-character layout has its bank
    // code at the very start instead.
    codigo = primeira.mid(76, 3);
  } else {
    // Set before the throw, so LayoutArquivo does not keep the value of an earlier file.
    LayoutArquivo = laOutro;
    throw rtl::Exception(NomeArquivo +
                         QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"));
  }
  // Set only after the first line has passed its checks; a refused file leaves TipoMovimento as it
  // was.
  TipoMovimento = tmRetorno;
  const std::unique_ptr<TztRegraBanco> regra =
      RegraDoBanco(codigo, u"LerRetorno", "O processamento de arquivo retorno do banco %1 não está disponível");
  // No Avancar has been called here, so the rule class starts at the first line, the header
  // already looked at above.
  regra->LerRetornoDe(this, retorno);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Report

QString TextoTipoOcorrencia(TTipoOcorrencia tipo) {
  switch (tipo) {
    case toRemessaRegistrar: return QStringLiteral("Registrar o título no banco");
    case toRemessaBaixar: return QStringLiteral("Baixar o título no banco");
    case toRemessaDebitarEmConta: return QStringLiteral("Debitar em conta");
    case toRemessaConcederAbatimento: return QStringLiteral("Conceder abatimento");
    case toRemessaCancelarAbatimento: return QStringLiteral("Cancelar abatimento");
    case toRemessaConcederDesconto: return QStringLiteral("Conceder desconto");
    case toRemessaCancelarDesconto: return QStringLiteral("Cancelar desconto");
    case toRemessaAlterarVencimento: return QStringLiteral("Alterar vencimento");
    case toRemessaProtestar: return QStringLiteral("Protestar o título");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("Cancelar instrução de protesto");
    case toRemessaDispensarJuros: return QStringLiteral("Dispensar juros");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("Alterar nome e endereço do sacado");
    case toRemessaOutrasOcorrencias: return QStringLiteral("Outras ocorrências de remessa");
    case toRetornoRegistroConfirmado: return QStringLiteral("Registro do título foi confirmado");
    case toRetornoRegistroRecusado: return QStringLiteral("Registro do título foi recusado");
    case toRetornoComandoRecusado: return QStringLiteral("Comando recusado");
    case toRetornoLiquidado: return QStringLiteral("O título foi liquidado");
    case toRetornoBaixado: return QStringLiteral("O título foi baixado");
    case toRetornoRecebimentoInstrucaoBaixar: return QStringLiteral("Recebimento de instrução para baixar título");
    case toRetornoBaixaOuLiquidacaoEstornada: return QStringLiteral("Baixa / liquidação estornada");
    case toRetornoTituloEmSer: return QStringLiteral("Título em ser");
    case toRetornoRecebimentoInstrucaoConcederAbatimento:
      return QStringLiteral("Recebimento de instrução para conceder abatimento");
    case toRetornoAbatimentoConcedido: return QStringLiteral("Abatimento concedido");
    case toRetornoRecebimentoInstrucaoCancelarAbatimento:
      return QStringLiteral("Recebimento de instrução para cancelar abatimento");
    case toRetornoAbatimentoCancelado: return QStringLiteral("Abatimento cancelado");
    case toRetornoRecebimentoInstrucaoConcederDesconto:
      return QStringLiteral("Recebimento de instrução para conceder desconto");
    case toRetornoDescontoConcedido: return QStringLiteral("Desconto concedido");
    case toRetornoRecebimentoInstrucaoCancelarDesconto:
      return QStringLiteral("Recebimento de instrução para cancelar desconto");
    case toRetornoDescontoCancelado: return QStringLiteral("Desconto cancelado");
    case toRetornoRecebimentoInstrucaoAlterarDados: return QStringLiteral("Recebimento de instrução para alterar dados");
    case toRetornoDadosAlterados: return QStringLiteral("Dados alterados");
    case toRetornoRecebimentoInstrucaoAlterarVencimento:
      return QStringLiteral("Recebimento de instrução para alterar vencimento");
    case toRetornoVencimentoAlterado: return QStringLiteral("Vencimento alterado");
    case toRetornoRecebimentoInstrucaoProtestar: return QStringLiteral("Recebimento de instrução para protestar título");
    case toRetornoProtestado: return QStringLiteral("Título protestado");
    case toRetornoRecebimentoInstrucaoSustarProtesto:
      return QStringLiteral("Recebimento de instrução para sustar protesto");
    case toRetornoProtestoSustado: return QStringLiteral("Protesto sustado");
    case toRetornoDebitoEmConta: return QStringLiteral("Debitado em conta");
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
      return QStringLiteral("Recebimento de instrução para alterar nome do sacado");
    case toRetornoNomeSacadoAlterado: return QStringLiteral("Nome do sacado alterado");
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
      return QStringLiteral("Recebimento instrução para alterar endereço do sacado");
    case toRetornoEnderecoSacadoAlterado: return QStringLiteral("Endereço do sacado alterado");
    case toRetornoEncaminhadoACartorio: return QStringLiteral("Título encaminhado para cartório");
    case toRetornoRetiradoDeCartorio: return QStringLiteral("Título retirado do cartório");
    case toRetornoRecebimentoInstrucaoDispensarJuros:
      return QStringLiteral("Recebimento de instrucão para dispensar juros");
    case toRetornoJurosDispensados: return QStringLiteral("Juros dispensados");
    case toRetornoManutencaoTituloVencido: return QStringLiteral("Manutenção de título vencido");
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
      return QStringLiteral("Recebimento de instrução para alterar tipo de cobrança");
    case toRetornoTipoCobrancaAlterado: return QStringLiteral("Tipo de cobrança alterado");
    case toRetornoDespesasProtesto: return QStringLiteral("Despesas com protesto");
    case toRetornoDespesasSustacaoProtesto: return QStringLiteral("Despesas com sustação de protesto");
    case toRetornoProtestoOuSustacaoEstornado: return QStringLiteral("Protesto ou sustação estornado");
    case toRetornoDebitoTarifas: return QStringLiteral("Débito de tarifas");
    case toRetornoOutrasOcorrencias: return QStringLiteral("Outra ocorrência de retorno");
    // Also the text for values of the enumeration that have no case above, such as
    // toRetornoLiquidadoEmCartorio. A new occurrence needs its own case to be told apart in the
    // report.
    default: return QStringLiteral("Outra ocorrência não identificada");
  }
}

namespace {

// The 0 before the point and the two after it are fixed places, so 0.5 shows as a zero with two
// decimals and not as a bare fraction.
QString Valor(double v) { return rtl::FormatFloat(QStringLiteral("#,##0.00"), v); }

// The lines of one party: name and inscription, address, bank and account, beneficiary code.
void LinhasPessoa(rtl::TStringList& r, const TztPessoa& p, const TztCedente* cedente) {
  // cedente is null for a party without a beneficiary code. For the beneficiary it points to the
  // same object as p, passed again because the code is not a member of TztPessoa.
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      r.Add(QStringLiteral(" Nome / CPF      : ") + p.Nome + QStringLiteral(" / ") +
            FormatarMascara(QStringLiteral("!###\\.###\\.###\\.###\\-##;0; "), p.NumeroCPFCGC));
      break;
    case tiPessoaJuridica:
      r.Add(QStringLiteral(" Nome / CNPJ     : ") + p.Nome + QStringLiteral(" / ") +
            FormatarMascara(QStringLiteral("!##\\.###\\.###\\/####\\-##;0; "), p.NumeroCPFCGC));
      break;
    // Without a known kind of inscription there is no mask to apply, so the number is printed as
    // stored.
    default:
      r.Add(QStringLiteral(" Nome / Inscrição: ") + p.Nome + QStringLiteral(" / ") + p.NumeroCPFCGC);
      break;
  }
  const TztEndereco& e = p.Endereco();
  // All parts are joined before the test, so one filled part is enough for the line; an address of
  // blanks alone gives none.
  if (!QString(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado() + e.CEP()).trimmed().isEmpty())
    r.Add(QStringLiteral(" Endereço        : ") + e.Rua + u' ' + e.Numero + u' ' + e.Complemento +
          QStringLiteral(" - ") + e.Bairro + QStringLiteral(" - ") + e.Cidade + QStringLiteral(" - ") + e.Estado() +
          QStringLiteral(" - ") + FormatarMascara(QStringLiteral("#####\\-##;0; "), e.CEP()));
  const TztContaBancaria& c = p.ContaBancaria();
  // Without a bank code the line is left out, as both the digit and the name come from that code.
  if (!c.Banco.Codigo().trimmed().isEmpty())
    r.Add(QStringLiteral(" Banco/Ag./Conta : ") + c.Banco.Codigo() + u'-' + c.Banco.Digito() + QStringLiteral(" - ") +
          c.Banco.Nome() + QStringLiteral(" / ") + c.CodigoAgencia.trimmed() + QStringLiteral(" / ") +
          c.NumeroConta.trimmed() + u'-' + c.DigitoConta.trimmed());
  // The null test must come first, as the payer is printed with no cedente.
  if (cedente && !QString(cedente->CodigoCedente + cedente->DigitoCodigoCedente).trimmed().isEmpty())
    r.Add(QStringLiteral(" Código cedente  : ") + cedente->CodigoCedente.trimmed() + u'-' +
          cedente->DigitoCodigoCedente.trimmed());
}

// Taking the title as const selects the reading accessors, so printing does not give a title its
// own copy of a shared beneficiary.
void LinhasTitulo(rtl::TStringList& r, const TztTitulo& t) {
  r.Add(QString());
  r.Add(QStringLiteral("Tipo ocorrência  : ") + TextoTipoOcorrencia(t.TipoOcorrencia));
  // Only the test trims; the value is printed with the blanks it has.
  auto texto = [&r](const char* rotulo, const QString& valor) {
    if (!valor.trimmed().isEmpty()) r.Add(QString::fromUtf8(rotulo) + valor);
  };
  // A date of 0 stands for one not set, as in the defaults of TztTitulo, and gives no line.
  auto data = [&r](const char* rotulo, rtl::TDateTime d) {
    if (d != 0) r.Add(QString::fromUtf8(rotulo) + rtl::DateToStr(d));
  };
  // Prints zero too, so the calls below test the amount first where a zero should not appear. The
  // document value has no such test and is in each report.
  auto valor = [&r](const char* rotulo, double v) { r.Add(QString::fromUtf8(rotulo) + Valor(v)); };

  texto("Motivo rejeição  : ", t.MotivoRejeicaoComando);
  texto("Seu número       : ", t.SeuNumero);
  if (!t.NossoNumero.trimmed().isEmpty()) {
    QString nosso = t.NossoNumero;
    // The check digit is worked out by the bank's rules, and only when the account asks for it.
    if (t.Cedente().ContaBancaria().ImprimirDigitoBoleto == 1) nosso += u'-' + t.CalcularDigitoNossoNumero();
    r.Add(QStringLiteral("Nosso número     : ") + nosso);
  }
  texto("Carteira         : ", t.Carteira);
  texto("Número documento : ", t.NumeroDocumento);
  data("Data documento   : ", t.DataDocumento);
  data("Data vencimento  : ", t.DataVencimento);
  data("Data ocorrência  : ", t.DataOcorrencia);
  data("Data crédito     : ", t.DataCredito);
  valor("Valor documento  : ", t.ValorDocumento);
  if (t.ValorDespesaCobranca > 0) valor("Despesa cobrança : ", t.ValorDespesaCobranca);
  data("Abatimento até   : ", t.DataAbatimento);
  if (t.ValorAbatimento > 0) valor("Valor abatimento : ", t.ValorAbatimento);
  // A limit date changes the meaning of the amount: with it the label says a discount per day,
  // without it a single discount. The interest below follows the same pattern.
  if (t.ValorDesconto > 0) {
    if (t.DataDesconto != 0) {
      data("Desconto até     : ", t.DataDesconto);
      valor("Vr. desconto/dia : ", t.ValorDesconto);
    } else {
      valor("Valor desconto   : ", t.ValorDesconto);
    }
  }
  if (t.ValorMoraJuros > 0) {
    if (t.DataMoraJuros != 0) {
      data("Juros a partir de: ", t.DataMoraJuros);
      valor("Valor juros/dia  : ", t.ValorMoraJuros);
    } else {
      valor("Valor mora/juros : ", t.ValorMoraJuros);
    }
  }
  if (t.ValorOutrosCreditos > 0) valor("Outros acréscimos: ", t.ValorOutrosCreditos);
  if (t.ValorIOF > 0) valor("Valor IOF        : ", t.ValorIOF);
  // Only for a title with a credit date. A document of 100.00 with 2.00 of collection expense,
  // 5.00 of discount and 3.00 of interest gives 100 - 2 - 5 + 3 = 96.00.
  if (t.DataCredito != 0)
    valor("Valor do crédito : ", t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto +
                                     t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas);
  data("Protestar em     : ", t.DataProtesto);
  data("Baixar em        : ", t.DataBaixa);

  r.Add(QStringLiteral("CEDENTE"));
  LinhasPessoa(r, t.Cedente(), &t.Cedente());
  r.Add(QStringLiteral("SACADO"));
  LinhasPessoa(r, t.Sacado, nullptr);
  // The lines are joined before the test, so a list of blank lines prints neither the heading nor
  // the text.
  if (!t.Instrucoes.lines().join(QString()).trimmed().isEmpty()) {
    r.Add(QStringLiteral("<INSTRUÇÕES>     :"));
    // Added as one entry with CR LF inside it, so entries of r and printed lines need not be equal
    // in number.
    r.Add(t.Instrucoes.lines().join(QStringLiteral("\r\n")));
  }
  r.Add(QString());
  r.Add(QString(80, u'-'));
}

}  // namespace

// Works from the current state of the collection, so it serves a remittance about to be made as
// well as a return just read.
rtl::TStringList TztCobranca::GerarRelatorio() const {
  rtl::TStringList r;
  r.Add(QString(80, u'='));
  r.Add(QString());
  r.Add(QStringLiteral("Nome do arquivo  : ") + NomeArquivo);
  r.Add(QStringLiteral("Número do arquivo: ") + QString::number(NumeroArquivo));
  r.Add(QStringLiteral("Data do arquivo  : ") + rtl::DateTimeToStr(DataArquivo));
  switch (LayoutArquivo) {
    case laCNAB240: r.Add(QStringLiteral("Layout do arquivo: CNAB240")); break;
    case laCNAB400: r.Add(QStringLiteral("Layout do arquivo: CNAB400")); break;
    default: r.Add(QStringLiteral("Layout do arquivo: Outro")); break;
  }
  switch (TipoMovimento) {
    case tmRemessa: r.Add(QStringLiteral("Tipo de movimento: Remessa")); break;
    case tmRetorno: r.Add(QStringLiteral("Tipo de movimento: Retorno")); break;
    case tmRemessaTeste: r.Add(QStringLiteral("Tipo de movimento: Remessa - Teste")); break;
    case tmRetornoTeste: r.Add(QStringLiteral("Tipo de movimento: Retorno - Teste")); break;
    default: r.Add(QStringLiteral("Tipo de movimento: Outro")); break;
  }
  r.Add(QString());
  r.Add(QString(80, u'='));
  // Without titles the report is just the heading above.
  for (int i = 0; i < titulos_.Count(); ++i) LinhasTitulo(r, titulos_[i]);
  return r;
}

}  // namespace bankslip
