/*
 * Keeps a list of text lines with a name=value view over it, moves it to and from Windows-1252
 * files, and words file errors for the user. Joining ends lines with CR LF, while splitting
 * accepts CR, LF or the pair. The file methods convert in memory and throw Exception with the
 * translated reason when the file system fails. The value methods find their line through
 * IndexOfName, which ignores case and takes the first match.
 */
#include "platform/rtl/strings.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/messages.h"

namespace rtl {

QString FileErrorReason(const QFileDevice& file) {
  static const struct {
    const char* system;
    const char* reason;
  } kReasons[] = {
      {"No such file or directory", "o arquivo ou a pasta não existe"},
      {"Permission denied", "não há permissão para usar o arquivo ou a pasta"},
      {"Operation not permitted", "não há permissão para usar o arquivo ou a pasta"},
      {"No space left on device", "não há espaço livre no disco"},
      {"Disk quota exceeded", "a cota de disco do usuário acabou"},
      {"File too large", "o arquivo é grande demais para o disco"},
      {"Is a directory", "o nome é de uma pasta, não de um arquivo"},
      {"Not a directory", "uma parte do caminho não é uma pasta"},
      {"Read-only file system", "o disco só permite leitura"},
      {"File name too long", "o nome do arquivo é longo demais"},
      {"Too many open files", "há arquivos abertos demais neste computador"},
      {"Input/output error", "o disco falhou na leitura ou na gravação"},
      {"Device or resource busy", "o arquivo está em uso"},
      {"Text file busy", "o arquivo está em uso"},
      {"No file name specified", "nenhum arquivo foi informado"},
  };
  const QString system = file.errorString();
  // The reason is found by the system's English text, and the first entry contained in it wins. A
  // text outside the table is passed on untranslated, unless it is empty or unknown.
  for (const auto& r : kReasons)
    if (system.contains(QLatin1String(r.system), Qt::CaseInsensitive)) return QString::fromUtf8(r.reason);
  const bool unknown = system.isEmpty() || system.contains(QLatin1String("Unknown error"), Qt::CaseInsensitive);
  if (file.fileName().isEmpty()) return QStringLiteral("nenhum arquivo foi informado");
  if (!unknown) return system;
  // With no usable text left, the error code at least names the step that failed.
  switch (file.error()) {
    case QFileDevice::ReadError: return QStringLiteral("o arquivo não pôde ser lido");
    case QFileDevice::WriteError: return QStringLiteral("o arquivo não pôde ser gravado");
    case QFileDevice::OpenError: return QStringLiteral("o arquivo não pôde ser aberto");
    case QFileDevice::RemoveError:
    case QFileDevice::RenameError: return QStringLiteral("o arquivo não pôde ser posto no lugar do anterior");
    default: return QStringLiteral("o sistema não disse o motivo");
  }
}

// The counter serves the whole process and is atomic, so calls from different threads draw
// different numbers, from 1 up, until it wraps.
unsigned TStringList::nextVersion() {
  static std::atomic<unsigned> counter{0};
  return ++counter;
}

int TStringList::IndexOf(const QString& line) const {
  for (int i = 0; i < lines_.size(); ++i)
    if (lines_[i].compare(line, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TStringList::Text() const {
  QString r;
  for (const QString& l : lines_) {
    r += l;
    r += QStringLiteral("\r\n");
  }
  return r;
}

void TStringList::SetText(const QString& text) {
  lines_.clear();
  int start = 0;
  const int n = text.size();
  for (int i = 0; i < n; ++i) {
    QChar c = text[i];
    if (c == '\r' || c == '\n') {
      lines_.append(text.mid(start, i - start));
      // CR LF counts as one break; without this skip "a\r\nb" would get an empty line between a
      // and b.
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A break at the very end adds no empty line, so the output of Text() splits back without an
  // extra one.
  if (start < n) lines_.append(text.mid(start));
  touch();
}

void TStringList::SaveToFile(const QString& fileName) const {
  qsizetype size = 0;
  for (const QString& l : lines_) size += l.size() + 2;
  QByteArray bytes;
  bytes.reserve(size);
  QStringEncoder ansi("windows-1252");
  for (const QString& l : lines_) {
    // Plain ASCII, the usual content of a bank file, is copied as it is.
    const char16_t* p = reinterpret_cast<const char16_t*>(l.constData());
    const qsizetype n = l.size();
    qsizetype i = 0;
    while (i < n && p[i] < 128) ++i;
    if (i == n) {
      const qsizetype at = bytes.size();
      bytes.resize(at + n);
      char* o = bytes.data() + at;
      for (qsizetype k = 0; k < n; ++k) o[k] = char(p[k]);
    } else {
      // One character of 128 or above sends the whole line through the encoder, or through Latin-1
      // when Qt offers no Windows-1252.
      bytes += ansi.isValid() ? QByteArray(ansi.encode(l)) : l.toLatin1();
    }
    bytes += "\r\n";
  }
  // Unbuffered, so that a write cut short (a full disk) shows in the count written.
  QSaveFile file(fileName);
  // QSaveFile puts the new content in place in commit(), so a failed open or a short write leaves
  // the previous file as it was.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
    throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(fileName, FileErrorReason(file)));
}

void TStringList::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Não foi possível abrir o arquivo %1: %2.").arg(fileName, FileErrorReason(file)));
  const QByteArray bytes = file.readAll();
  // readAll returns what it got even after a failure, so the error is checked before SetText
  // replaces the lines.
  if (file.error() != QFileDevice::NoError)
    throw Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(fileName, FileErrorReason(file)));
  QStringDecoder ansi("windows-1252");
  SetText(ansi.isValid() ? QString(ansi.decode(bytes)) : QString::fromLatin1(bytes));
}

int TStringList::IndexOfName(const QString& name) const {
  for (int i = 0; i < lines_.size(); ++i) {
    int eq = lines_[i].indexOf('=');
    // A line without '=' has no name and is passed over. In "a=b=c" the name is a, and Values
    // returns "b=c".
    if (eq >= 0 && QStringView(lines_[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString TStringList::Names(int index) const {
  // index must lie within the list, as at() requires.
  const QString& l = lines_.at(index);
  int eq = l.indexOf('=');
  return eq >= 0 ? l.left(eq) : QString();
}

QString TStringList::Values(const QString& name) const {
  int i = IndexOfName(name);
  if (i < 0) return QString();
  return lines_[i].mid(lines_[i].indexOf('=') + 1);
}

void TStringList::SetValues(const QString& name, const QString& value) {
  int i = IndexOfName(name);
  if (value.isEmpty()) {  // as Delphi: an empty value removes the line
    // Removes the first match, so with "a=1" and "a=2" the second line then answers for a.
    if (i >= 0) Delete(i);
    return;
  }
  if (i >= 0)
    Set(i, name + '=' + value);
  else
    Add(name + '=' + value);
}

}  // namespace rtl
