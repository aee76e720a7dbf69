/*
 * Gives the program its workstation name, its folders, its temporary files and the merging of PDF
 * files on this platform. Files are written under a scratch name and reach their final name by
 * rename or link, so a failed write does not leave half a file there. Two statics carry state
 * between calls: the files handed to the shell, which the clean-up spares, and the folder of this
 * process, which it empties. That folder is known only after PastaTemporariaProcesso has run;
 * until then the clean-up and GuardaArquivo leave files alone.
 */
#include "core/u_kolva_sys.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
// Has to stand before the first qpdf header, which reads it.
#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr throughout
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

#include "core/rotinas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

QString NomeComputador() {
  // The computer name as a 16-character buffer holds it: the short host name, at most 15 characters.
  QString nome = QSysInfo::machineHostName();
  const qsizetype ponto = nome.indexOf(QLatin1Char('.'));
  // A dot at position 0 is not cut, as that would leave an empty name; "caixa01.rede.local" gives
  // "caixa01".
  if (ponto > 0) nome.truncate(ponto);
  return nome.left(15);
}

// Keeps a lone slash, so "/a//" gives "/a" while "/" stays the root.
QString SemBarraFinal(QString pasta) {
  while (pasta.size() > 1 && pasta.endsWith(QLatin1Char('/'))) pasta.chop(1);
  return pasta;
}

QString Mensagem(const std::exception& e) {
  if (const auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->message();
  return QString::fromLocal8Bit(e.what());
}

QString Local(const QString& caminho) { return QDir::toNativeSeparators(caminho); }

// The files of this process handed to the shell.
std::set<QString>& Entregues() {
  // Paths are stored absolute, the form in which the clean-up and GuardaArquivo look them up.
  static std::set<QString> e;
  return e;
}

}  // namespace

QString NomeEstacao() {
  const QString cliente = qEnvironmentVariable("ClientName");
  const QString aparado = TrimTexto(cliente);
  // The variable counts only when it looks like a real name; "PC1", with three characters, falls
  // back to the computer name.
  const bool usaComputador = aparado.isEmpty() || aparado == QLatin1String("Console") ||
                             aparado == QLatin1String("MS Sans Serif") || aparado.size() < 4 ||
                             cliente.contains(QLatin1Char('?')) || cliente.contains(QChar(0x00FF));
  return (usaComputador ? NomeComputador() : cliente).toUpper();
}

bool AbreArquivo(const QString& arquivo, quintptr janela) {
  if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) return false;
  // Recorded before the shell gets it, because the program that opens the file may still need it
  // when this process cleans up.
  Entregues().insert(QFileInfo(arquivo).absoluteFilePath());
  return ui::ShellExecute(QStringLiteral("open"), arquivo);
}

bool ImprimeArquivo(const QString& arquivo, quintptr janela) {
  if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) return false;
  Entregues().insert(QFileInfo(arquivo).absoluteFilePath());
  return ui::ShellExecute(QStringLiteral("print"), arquivo);
}

QString NomeArquivoValido(const QString& texto) {
  // Characters are replaced one for one, so the length stays: "NF 12/2024" gives "NF 12-2024".
  static const QString kProibidos = QStringLiteral("\"*/:<>?\\|");
  QString r = texto;
  for (QChar& c : r)
    if (kProibidos.contains(c)) c = QLatin1Char('-');
  return r;
}

QString RemoveCaracteres(const QString& texto) {
  // These are dropped and not replaced, so the result can be shorter or empty: "AÇÃO:1" gives
  // "AÃO1".
  static const QString kRemovidos = QStringLiteral("!:<>?\u00C7\u00E7");
  QString r;
  r.reserve(texto.size());
  for (QChar c : texto)
    if (!kRemovidos.contains(c)) r.append(c);
  return r;
}

QStringList SeparaTexto(const QString& texto, const QString& separador) {
  QString limpo = texto;
  // Line breaks go first, so the text on both sides of one is joined and they cannot act as
  // separators.
  limpo.remove(QLatin1Char('\r'));
  limpo.remove(QLatin1Char('\n'));
  QStringList partes;
  if (limpo.isEmpty()) return partes;
  QString parte;
  for (QChar c : limpo) {
    // Each character of separador separates on its own: with ";," the text "a;b,,c" gives a, b, an
    // empty part and c.
    if (separador.contains(c)) {
      partes.append(parte);
      parte.clear();
    } else {
      parte.append(c);
    }
  }
  // The part after the last separator is added even when empty, so n separators give n + 1 parts.
  partes.append(parte);
  return partes;
}

QString PastaSistema() {
  for (const char* pasta : {"/usr/lib64", "/usr/lib", "/lib"})
    if (QFileInfo(QString::fromLatin1(pasta)).isDir()) return QString::fromLatin1(pasta);
  return QStringLiteral("/usr/lib");
}

QString PastaTemporaria() {
  QString pasta = Local(QDir::tempPath());
  // The final separator lets a caller append a name directly, as JuntaPDFs does.
  if (!pasta.endsWith(QDir::separator())) pasta += QDir::separator();
  return pasta;
}

namespace {

// The folder pasta (no final separator) made with mode 0700 when it is not there, and checked to be
// a real folder of this user (no link, no one else's); its mode is put back to 0700 when it is wider.
void FazPastaDoUsuario(const QString& pasta) {
  const QByteArray nativo = QFile::encodeName(pasta);
  // Creating first and accepting EEXIST leaves no gap between a test and the creation; whatever
  // was already there is judged by the checks below.
  if (::mkdir(nativo.constData(), 0700) != 0 && errno != EEXIST)
    throw rtl::Exception(QStringLiteral("Não foi possível criar a pasta temporária \"%1\": %2")
                             .arg(pasta, QString::fromLocal8Bit(std::strerror(errno))));
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails S_ISDIR. The owner is compared
  // because another user can make a name in a shared temporary folder first.
  if (::lstat(nativo.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    throw rtl::Exception(QStringLiteral("A pasta temporária \"%1\" não é uma pasta do usuário.").arg(pasta));
  // 077 covers the bits of group and others: 0755 leaves 055 and is narrowed, 0700 leaves 0 and is
  // not touched.
  if ((st.st_mode & 077) != 0 && ::chmod(nativo.constData(), 0700) != 0)
    throw rtl::Exception(QStringLiteral("A pasta temporária \"%1\" não pode ser reservada ao usuário.").arg(pasta));
}

}  // namespace

QString PastaTemporariaPrivada() {
  // The user id keeps users apart: under /tmp, user 1000 gets /tmp/kolva-1000/.
  const QString pasta = QDir::tempPath() + QStringLiteral("/kolva-") + QString::number(::getuid());
  FazPastaDoUsuario(pasta);
  // The slash is added only after the check, since lstat follows a link when the path ends in one.
  return pasta + QLatin1Char('/');
}

QString NomeBaseArquivo(const QString& nome) {
  QString n = nome;
  // lastIndexOf gives -1 for an absent mark, so the later of the two counts: "a/b\c.pdf" has them
  // at 1 and 3, and "c.pdf" remains.
  const qsizetype barra = std::max(n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\')));
  if (barra >= 0) n = n.mid(barra + 1);
  for (QChar& c : n)
    if (c.unicode() < 32 || c.unicode() == 127 || c == QLatin1Char(':')) c = QLatin1Char('_');
  n = n.trimmed();
  // Tested after trimming, so " .. " is caught too. The empty result, which a name ending in a
  // separator also gives, makes the callers refuse the name.
  if (n == QLatin1String(".") || n == QLatin1String("..")) return QString();
  return n;
}

namespace {

// A scratch file of its own in pasta that no caller can ask for, written by escreve (mode 0600);
// removed again when escreve fails.
QString Rascunho(const QString& pasta, const std::function<void(const QString& caminho)>& escreve) {
  QString parcial;
  for (int n = 0;; ++n) {
    parcial = pasta + QStringLiteral(".~%1-%2.part").arg(QCoreApplication::applicationPid()).arg(n);
    QFile f(parcial);
    // NewOnly fails on a name that exists, so an existing file is never written over; each failure
    // tries the next number. The QFile closes on leaving the loop, and escreve opens the path
    // itself.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
    if (n > 1000) throw rtl::Exception(QStringLiteral("Não foi possível criar um arquivo em %1").arg(pasta));
  }
  try {
    escreve(parcial);
  } catch (...) {
    // escreve comes from the caller and may throw any type, hence the catch-all; the exception
    // goes on unchanged.
    QFile::remove(parcial);
    throw;
  }
  ::chmod(QFile::encodeName(parcial).constData(), 0600);
  return parcial;
}

// Empty until PastaTemporariaProcesso has run, which is how the other functions know that this
// process has no folder yet.
QString& PastaDoProcesso() {
  static QString p;
  return p;
}

// A folder "p<pid>" whose process is gone.
bool PastaOrfa(const QString& nome) {
  if (!nome.startsWith(QLatin1Char('p'))) return false;
  bool ok = false;
  const qint64 pid = nome.mid(1).toLongLong(&ok);
  // kill takes zero and negative numbers as process groups, so they are kept away from it. A name
  // such as "p12x" fails the conversion and is kept.
  if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid()) return false;
  // Signal 0 only tests the pid. ESRCH alone means that the process is gone; with EPERM it exists
  // under another user, and the folder stays.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The folders left by the user's processes that no longer run.
void RemovePastasOrfas(const QString& privada) {
  const QDir dir(privada);
  for (const QString& nome : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
    if (PastaOrfa(nome)) QDir(dir.filePath(nome)).removeRecursively();
}

}  // namespace

QString PastaTemporariaProcesso() {
  QString& pasta = PastaDoProcesso();
  const QString privada = PastaTemporariaPrivada();
  // Must be read before the assignment below, which makes pasta non-empty; it limits the sweep of
  // orphaned folders to the first call.
  const bool primeira = pasta.isEmpty();
  pasta = privada + QStringLiteral("p%1/").arg(QCoreApplication::applicationPid());
  // The check takes the path without its final slash, while the stored text keeps it for the
  // comparison in GuardaArquivo.
  FazPastaDoUsuario(pasta.chopped(1));
  if (primeira) RemovePastasOrfas(privada);
  return pasta;
}

void EsvaziaPastaTemporariaProcesso() {
  const QString pasta = PastaDoProcesso();
  if (pasta.isEmpty()) return;
  QDir dir(pasta);
  // Hidden files are listed so that a leftover scratch file, whose name starts with a dot, goes
  // too.
  for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (!Entregues().count(f.absoluteFilePath())) QFile::remove(f.absoluteFilePath());
  // A file spared above keeps the folder in place; a later process can remove it as orphaned once
  // this one has ended.
  dir.rmdir(dir.absolutePath());   // only when empty
  try {
    RemovePastasOrfas(PastaTemporariaPrivada());
  } catch (const std::exception&) {
    // Nothing to clean where the private folder cannot be had.
  }
}

QString GravaArquivoSubstituindo(const QString& nome, const std::function<void(const QString& caminho)>& escreve, const QString& pasta) {
  const QString base = NomeBaseArquivo(nome);
  if (base.isEmpty()) throw rtl::Exception(QStringLiteral("Nome de arquivo inválido: %1").arg(nome));
  // A given pasta is joined to the name as it stands, so it must end in a slash.
  const QString destino = pasta.isEmpty() ? PastaTemporariaPrivada() : pasta;
  const QString parcial = Rascunho(destino, escreve);
  const QString alvo = destino + base;
  // Within one file system rename swaps the name in one step, which is why the scratch file lies
  // in the same folder: a reader finds the earlier file or the whole new one.
  if (::rename(QFile::encodeName(parcial).constData(), QFile::encodeName(alvo).constData()) != 0) {
    // Read before the remove, which may change errno.
    const QString erro = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(parcial);
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(alvo, erro));
  }
  return alvo;
}

namespace {

// The file origem given the name base in pasta without replacing anything there: a name already
// taken gets "_2", "_3", ... before its extension. link() never replaces: it fails when the name is
// taken. Returns the new path, or an empty text with errno set (origem is then left as it was).
QString LigaSemSubstituir(const QString& origem, const QString& pasta, const QString& base) {
  const QFileInfo info(base);
  // The split is at the last dot: "nota.v1.pdf" gives "nota.v1" and "pdf", so the second try is
  // "nota.v1_2.pdf".
  const QString raiz = info.completeBaseName(), ext = info.suffix();
  for (int n = 1; n <= 1000; ++n) {
    QString alvo = pasta + (n == 1 ? base : raiz + QStringLiteral("_%1").arg(n) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext));
    if (::link(QFile::encodeName(origem).constData(), QFile::encodeName(alvo).constData()) == 0) return alvo;
    // Only a taken name is worth another number; any other error would just repeat.
    if (errno != EEXIST) break;
  }
  return QString();
}

}  // namespace

QString GravaArquivoExclusivo(const QString& nome, const std::function<void(const QString& caminho)>& escreve, const QString& pastaDada) {
  const QString base = NomeBaseArquivo(nome);
  if (base.isEmpty()) throw rtl::Exception(QStringLiteral("Nome de arquivo inválido: %1").arg(nome));
  const QString pasta = pastaDada.isEmpty() ? PastaTemporariaPrivada() : pastaDada;
  const QString parcial = Rascunho(pasta, escreve);
  const QString alvo = LigaSemSubstituir(parcial, pasta, base);
  const QString erro = QString::fromLocal8Bit(std::strerror(errno));
  // After a successful link two names lead to the same content, so removing the scratch name
  // leaves it under alvo. After a failure this clears the scratch file.
  QFile::remove(parcial);
  if (alvo.isEmpty())
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(pasta + base, erro));
  return alvo;
}

QString GuardaArquivo(const QString& caminho) {
  const QFileInfo info(caminho);
  const QString pasta = PastaDoProcesso();
  // Only a file directly in the folder of this process is moved; other paths come back as given.
  if (pasta.isEmpty() || info.absolutePath() + QLatin1Char('/') != pasta) return caminho;
  // The private folder is the parent of the process folder, and the clean-up removes no loose
  // files from it.
  const QString alvo = LigaSemSubstituir(info.absoluteFilePath(), PastaTemporariaPrivada(), info.fileName());
  if (alvo.isEmpty())
    throw rtl::Exception(QStringLiteral("Não foi possível guardar o arquivo %1: %2")
                             .arg(caminho, QString::fromLocal8Bit(std::strerror(errno))));
  QFile::remove(info.absoluteFilePath());
  // If the entry stayed, the clean-up would spare a later file made under the same old path.
  Entregues().erase(info.absoluteFilePath());
  return alvo;
}

QString GravaAnexoTemporario(const QString& nomeArmazenado, const QByteArray& conteudo) {
  // Stored as chosen on any system: a folder part ("C:\Docs\x.pdf", "../x.pdf") is left behind.
  const QString nome = NomeBaseArquivo(nomeArmazenado);
  if (nome.isEmpty())
    throw rtl::Exception(QStringLiteral("Nome de arquivo inválido no anexo: \"%1\". Exclua o anexo e adicione o arquivo de novo.")
                             .arg(nomeArmazenado));
  return GravaArquivoSubstituindo(nome, [&](const QString& caminho) {
    QFile f(caminho);
    // flush belongs to the test because write may only fill the buffer, and a full disk can show
    // up first when the buffer goes out.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size() || !f.flush())
      throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(nome, rtl::FileErrorReason(f)));
  });
}

bool AbreAnexo(const QString& nomeArmazenado, const QByteArray& conteudo, quintptr janela) {
  // A failed write throws before the shell is reached, so false comes from AbreArquivo.
  return AbreArquivo(GravaAnexoTemporario(nomeArmazenado, conteudo), janela);
}

QString PastaEspecial(int csidl) {
  auto primeira = [](QStandardPaths::StandardLocation l) {
    return SemBarraFinal(QStandardPaths::writableLocation(l));
  };
  QString pasta;
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: pasta = primeira(QStandardPaths::DesktopLocation); break;
    case CSIDL_PERSONAL: pasta = primeira(QStandardPaths::DocumentsLocation); break;
    case CSIDL_MYMUSIC: pasta = primeira(QStandardPaths::MusicLocation); break;
    case CSIDL_MYVIDEO: pasta = primeira(QStandardPaths::MoviesLocation); break;
    case CSIDL_MYPICTURES: pasta = primeira(QStandardPaths::PicturesLocation); break;
    case CSIDL_FONTS: pasta = primeira(QStandardPaths::FontsLocation); break;
    case CSIDL_TEMPLATES: pasta = primeira(QStandardPaths::TemplatesLocation); break;
    // The Generic locations carry no application name, as the folder asked for is the user's and
    // not this program's.
    case CSIDL_APPDATA: pasta = primeira(QStandardPaths::GenericConfigLocation); break;
    case CSIDL_LOCAL_APPDATA: pasta = primeira(QStandardPaths::GenericDataLocation); break;
    case CSIDL_INTERNET_CACHE: pasta = primeira(QStandardPaths::GenericCacheLocation); break;
    case CSIDL_PROFILE: pasta = primeira(QStandardPaths::HomeLocation); break;
    case CSIDL_COMMON_APPDATA: pasta = PastaDadosComuns(); break;
    case CSIDL_COMMON_DOCUMENTS: pasta = QStringLiteral("/usr/local/share/doc"); break;
    case CSIDL_WINDOWS: pasta = QStringLiteral("/"); break;
    case CSIDL_SYSTEM: pasta = PastaSistema(); break;
    case CSIDL_PROGRAM_FILES: pasta = QStringLiteral("/opt"); break;
    // An identifier outside the list gives an empty text and no error.
    default: return QString();
  }
  return Local(pasta);
}

QString PastaDadosComuns() {
  // The first shared data folder after the user's own (/usr/local/share by default).
  const QStringList pastas = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  const QString propria = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // The user's folder is recognised by its value and not by its place in the list; the fallback
  // serves when no other folder is listed.
  for (const QString& p : pastas)
    if (p != propria) return Local(SemBarraFinal(p));
  return QStringLiteral("/usr/local/share");
}

bool DLLDisponivel(const QString& arquivo) {
  if (arquivo.isEmpty()) return false;
  // RTLD_NOW resolves the symbols at load, so a library that lacks a dependency counts as
  // unavailable. Loading also runs its initialisers.
  void* h = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) return false;
  dlclose(h);
  return true;
}

namespace {

// The merged document of the files, in list order, written to destino as it goes: one source is
// read at a time and its pages, with what they use, are written out renumbered before the next is
// read, so memory holds one source whatever the count. The page tree, the catalogue and the cross
// reference table come last. Written aside and moved into place: a failure leaves no truncated file
// behind and an earlier file as it was.
class JuntaPdf {
 public:
  // Only a reference is kept: the file must already be open, must outlive this object and is
  // committed by the caller.
  explicit JuntaPdf(QSaveFile& alvo) : alvo_(alvo) {}

  void Junta(const QStringList& arquivos) {
    Escreve("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    // Reserving 1 and 2 now lets each page name its parent before the tree is written; the first
    // call of Novo gives 3.
    offsets_.assign(3, 0);   // 0 is the free head, 1 the catalogue, 2 the page tree
    for (const QString& arquivo : arquivos) JuntaOrigem(arquivo);
    QByteArray kids;
    for (int pagina : paginas_) kids += QByteArray::number(pagina) + " 0 R ";
    // Written last because the page numbers are known only now: pages 3 and 7 give "3 0 R 7 0 R"
    // and a count of 2.
    Objeto(2, "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(qsizetype(paginas_.size())) + " >>");
    Objeto(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Taken before the table is written, since startxref has to point at its first byte.
    const qint64 xref = posicao_;
    QByteArray tabela = "xref\n0 " + QByteArray::number(qsizetype(offsets_.size())) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, as readers reach them by calculation: offset 1234 gives
    // "0000001234 00000 n", a blank and the line feed.
    for (size_t n = 1; n < offsets_.size(); ++n)
      tabela += QByteArray::number(offsets_[n]).rightJustified(10, '0') + " 00000 n \n";
    Escreve(tabela);
    Escreve("trailer\n<< /Size " + QByteArray::number(qsizetype(offsets_.size())) + " /Root 1 0 R >>\nstartxref\n" +
            QByteArray::number(xref) + "\n%%EOF\n");
  }

 private:
  void JuntaOrigem(const QString& arquivo) {
    // Read whole first: the parser then finds each object without a seek of the file.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("%1: %2").arg(arquivo, f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    f.close();
    QPDF origem;
    origem.setSuppressWarnings(true);
    // qpdf reads from this buffer without copying it, so bytes must live until the queue below is
    // empty.
    origem.processMemoryFile(QFile::encodeName(arquivo).constData(), bytes.constData(), size_t(bytes.size()));
    // Pages may inherit their size or resources from the tree, which is not copied; without this
    // step they would lose them.
    origem.pushInheritedAttributesToPage();
    // Object numbers start again in each source, so object 5 of one is not object 5 of the next.
    // offsets_ and paginas_ run on.
    novos_.clear();
    fila_.clear();
    // Every node of the source's page tree stands for the merged tree; its pages get their numbers
    // first, so that a reference from one page to another lands on the merged page.
    std::vector<QPDFObjectHandle> nos{origem.getRoot().getKey("/Pages")};
    while (!nos.empty()) {
      QPDFObjectHandle no = nos.back();
      nos.pop_back();
      if (no.isIndirect()) novos_[no.getObjGen()] = 2;
      for (QPDFObjectHandle filho : no.getKey("/Kids").getArrayAsVector())
        if (filho.isDictionary() && filho.getKey("/Type").isNameAndEquals("/Pages") && !novos_.count(filho.getObjGen())) nos.push_back(filho);
    }
    std::vector<QPDFObjectHandle> paginas = origem.getAllPages();
    for (QPDFObjectHandle& pagina : paginas) {
      const int n = Novo();
      novos_[pagina.getObjGen()] = n;
      paginas_.push_back(n);
      fila_.push_back({n, pagina});
    }
    // Valor adds to the queue while objects are written, so the loop ends when each referenced
    // object is out. Queueing in place of following references keeps long chains from deepening
    // the stack.
    while (!fila_.empty()) {
      auto [n, obj] = fila_.front();
      fila_.pop_front();
      if (obj.isStream()) {
        const std::shared_ptr<Buffer> dados = obj.getRawStreamData();
        QByteArray dic = "<< ";
        for (const std::string& chave : obj.getDict().getKeys()) {
          // The data is copied still encoded, so its filter entries stay valid. The length is
          // written anew from the byte count, as the source may hold it in a separate object.
          if (chave == "/Length") continue;
          dic += Nome(chave) + ' ' + Valor(obj.getDict().getKey(chave)) + ' ';
        }
        dic += "/Length " + QByteArray::number(qulonglong(dados->getSize())) + " >>\nstream\n";
        Inicia(n);
        Escreve(dic);
        Escreve(QByteArray::fromRawData(reinterpret_cast<const char*>(dados->getBuffer()), qsizetype(dados->getSize())));
        Escreve("\nendstream\nendobj\n");
      } else if (obj.isPageObject()) {
        QByteArray dic = "<< ";
        for (const std::string& chave : obj.getKeys()) {
          // The source's parent is dropped, as the page now hangs from object 2.
          if (chave == "/Parent") continue;
          dic += Nome(chave) + ' ' + Valor(obj.getKey(chave)) + ' ';
        }
        Objeto(n, dic + "/Parent 2 0 R >>");
      } else {
        // topo makes Valor write the content; without it object 7 would consist of the reference
        // "7 0 R".
        Objeto(n, Valor(obj, true));
      }
    }
  }

  // Reserves a number with offset 0; Inicia fills in the real one when the object is written.
  int Novo() {
    offsets_.push_back(0);
    return int(offsets_.size() - 1);
  }
  // Keys come decoded, and unparse puts the escapes back: "/A B" is written "/A#20B".
  static QByteArray Nome(const std::string& nome) { return QByteArray::fromStdString(QPDFObjectHandle::newName(nome).unparse()); }

  // An object written as PDF, each reference renumbered (a new one queued to be written).
  QByteArray Valor(QPDFObjectHandle o, bool topo = false) {
    if (!topo && o.isIndirect()) {
      auto it = novos_.find(o.getObjGen());
      int n;
      if (it != novos_.end()) {
        n = it->second;
      } else if (o.isNull()) {
        return "null";   // a reference to an object that does not exist
      } else {
        n = Novo();
        // Mapped before it is written, so an object shared by two pages is written once and a
        // reference back to it ends there.
        novos_[o.getObjGen()] = n;
        fila_.push_back({n, o});
      }
      return QByteArray::number(n) + " 0 R";
    }
    if (o.isArray()) {
      QByteArray r = "[";
      // Direct items are written in place by recursion, indirect ones come back as references.
      for (QPDFObjectHandle& item : o.getArrayAsVector()) r += ' ' + Valor(item);
      return r + " ]";
    }
    if (o.isDictionary()) {
      QByteArray r = "<<";
      for (const std::string& chave : o.getKeys()) r += ' ' + Nome(chave) + ' ' + Valor(o.getKey(chave));
      return r + " >>";
    }
    return QByteArray::fromStdString(o.unparse());
  }

  void Inicia(int n) {
    // Must come before the header line is written, since the table points at the first digit of
    // the object number.
    offsets_[size_t(n)] = posicao_;
    Escreve(QByteArray::number(n) + " 0 obj\n");
  }
  void Objeto(int n, const QByteArray& corpo) {
    Inicia(n);
    Escreve(corpo + "\nendobj\n");
  }
  void Escreve(const QByteArray& b) {
    // All output passes here, which keeps posicao_ equal to the bytes written; output by another
    // way would shift the offsets that follow.
    if (alvo_.write(b) != b.size()) throw std::runtime_error(alvo_.errorString().toStdString());
    posicao_ += b.size();
  }

  QSaveFile& alvo_;
  qint64 posicao_ = 0;
  // Indexed by merged object number.
  std::vector<qint64> offsets_;
  // Merged page numbers in reading order, across the sources.
  std::vector<int> paginas_;
  std::map<QPDFObjGen, int> novos_;   // the current source's objects and their merged numbers
  // Objects that have a number but are not written yet.
  std::deque<std::pair<int, QPDFObjectHandle>> fila_;
};

void GravaJuntado(const QStringList& arquivos, const QString& destino) {
  if (arquivos.isEmpty()) throw rtl::Exception(QStringLiteral("Nenhum arquivo PDF para juntar."));
  QSaveFile alvo(destino);
  if (!alvo.open(QIODevice::WriteOnly))
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(destino, rtl::FileErrorReason(alvo)));
  // qpdf's errors and the runtime_error of JuntaPdf both derive from std::exception, so one
  // handler reports them.
  try {
    JuntaPdf(alvo).Junta(arquivos);
  } catch (const std::exception& e) {
    alvo.cancelWriting();
    throw rtl::Exception(QStringLiteral("Não foi possível juntar os arquivos PDF: %1").arg(QString::fromLocal8Bit(e.what())));
  }
  // destino changes only here; a late write error also shows up at this point.
  if (!alvo.commit())
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(destino, rtl::FileErrorReason(alvo)));
}

}  // namespace

bool PdfCompleto(const QByteArray& conteudo) {
  // The end mark may be followed by a few more bytes, hence the search in the last 1024. What lies
  // between the two marks is not examined.
  return conteudo.startsWith("%PDF-") && conteudo.right(1024).contains("%%EOF");
}

QString JuntaPDFs(const QStringList& arquivos, const QString& nome) {
  // A folder part is refused here and not cut off as in NomeBaseArquivo, so the result lies
  // directly in the temporary folder.
  if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) ||
      nome == QLatin1String(".") || nome == QLatin1String(".."))
    throw rtl::Exception(QStringLiteral("Nome de arquivo inválido: %1").arg(nome));
  const QString destino = PastaTemporaria() + nome;
  GravaJuntado(arquivos, destino);
  return destino;
}

void JuntaPDFsEm(const QStringList& arquivos, const QString& caminho) { GravaJuntado(arquivos, caminho); }

bool ExecutaComoAdministrador(const QString& programa, const QString& parametros) {
  auto* processo = new QProcess();
  processo->setProgram(programa);
  // Quoted text stays together: -f "a b.txt" gives two arguments.
  processo->setArguments(QProcess::splitCommand(parametros));
  processo->start();
  if (!processo->waitForStarted()) {
    delete processo;
    return false;
  }
  // Each turn handles the pending messages and waits up to 20 ms, so windows keep reacting and
  // other code may run before this call returns.
  while (processo->state() != QProcess::NotRunning) {
    // Destroying a QProcess kills a program that still runs, so this way out does not delete it.
    if (QCoreApplication::closingDown() || ui::Application().Terminated()) {
      // The application is ending: the program is left running on its own.
      return true;
    }
    ui::Application().ProcessMessages();
    processo->waitForFinished(20);
  }
  delete processo;
  // True tells that the program was started; its exit code is not looked at.
  return true;
}

void RegistraDLL(const QString& arquivo, bool registrar, bool avisar) {
  try {
    void* h = dlopen(QFile::encodeName(arquivo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) return;
    // Loading serves only as a test. Nothing is registered, and registrar merely picks the word in
    // the message.
    dlclose(h);
    if (avisar)
      ui::MessageDlg(QStringLiteral("A DLL %1 não precisa ser %2 nesta plataforma.")
                         .arg(Local(arquivo), registrar ? QStringLiteral("registrada") : QStringLiteral("desregistrada")),
                     ui::mtInformation, ui::mbOK);
  } catch (const std::exception& e) {
    ui::MessageDlg(QStringLiteral("Atenção não foi possível registrar a DLL %1\n%2").arg(Local(arquivo), Mensagem(e)),
                   ui::mtError, ui::mbOK);
  }
}

void InstalaPDFSplitMerge(bool avisar) {
  // Without avisar the call does nothing.
  if (avisar)
    ui::MessageDlg(QStringLiteral("O PDFSplitMerge não precisa ser instalado nem registrado nesta plataforma: "
                                  "a junção de arquivos PDF é feita pela própria biblioteca."),
                   ui::mtInformation, ui::mbOK);
}
