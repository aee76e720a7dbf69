#pragma once
// Shared routines that ask the operating system rather than the database: workstation name,
// opening and printing files, file-name and text cleaning, special folders, the library probe,
// the merge of PDF files, the start of a program and the registration of a server library.
#include <functional>

#include <QString>
#include <QStringList>

// The workstation name in upper case: the terminal client's name ("ClientName") when it is a
// usable one, otherwise the computer name.
QString NomeEstacao();

// False when the file does not exist; otherwise the shell's "open" on it (through the window
// layer), answering whether the program could be started. janela is the owner window's handle
// (0 for none).
bool AbreArquivo(const QString& arquivo, quintptr janela = 0);
// The same with the shell's "print".
bool ImprimeArquivo(const QString& arquivo, quintptr janela = 0);

// Each " * / : < > ? \ | replaced by "-".
QString NomeArquivoValido(const QString& texto);
// The text without ! : < > ? Ç ç (the separators of a cheque reader's CMC-7 line among them).
QString RemoveCaracteres(const QString& texto);
// Removes every line break, then splits at every character that occurs in separador; one part
// more than the text holds separator characters, empty parts included. An empty text gives an
// empty list.
QStringList SeparaTexto(const QString& texto, const QString& separador);

// Special folder identifiers understood by PastaEspecial (the shell's numbering).
enum : int {
  CSIDL_DESKTOP = 0x0000,
  CSIDL_PERSONAL = 0x0005,
  CSIDL_MYMUSIC = 0x000d,
  CSIDL_MYVIDEO = 0x000e,
  CSIDL_DESKTOPDIRECTORY = 0x0010,
  CSIDL_FONTS = 0x0014,
  CSIDL_TEMPLATES = 0x0015,
  CSIDL_APPDATA = 0x001a,
  CSIDL_LOCAL_APPDATA = 0x001c,
  CSIDL_INTERNET_CACHE = 0x0020,
  CSIDL_COMMON_APPDATA = 0x0023,
  CSIDL_WINDOWS = 0x0024,
  CSIDL_SYSTEM = 0x0025,
  CSIDL_PROGRAM_FILES = 0x0026,
  CSIDL_MYPICTURES = 0x0027,
  CSIDL_PROFILE = 0x0028,
  CSIDL_COMMON_DOCUMENTS = 0x002e,
};

// The folder of the system's shared libraries.
QString PastaSistema();
// The temporary folder, with its trailing separator.
QString PastaTemporaria();
// The user's private temporary folder "kolva-<uid>" in the temporary folder (mode 0700, owned by the
// user, not a symbolic link), with its trailing separator; created when missing. Throws
// rtl::Exception when it cannot be made private.
QString PastaTemporariaPrivada();
// This process's own folder "p<pid>" in the private temporary folder (mode 0700), with its trailing
// separator; created when missing. The first call also removes the folders of the user's processes
// that no longer run. The slips, their merged files and the web service's batch go here.
QString PastaTemporariaProcesso();
// Empties this process's folder when the module unloads. The files handed to the shell (opened or
// printed: the clerk may still have them open) are kept; the folder goes when nothing is left. The
// folders of processes that no longer run go too.
void EsvaziaPastaTemporariaProcesso();
// A name from outside (the database, a peer) reduced to its base name: no folder part, no control
// character; "" for a name that has none left ("", ".", "..").
QString NomeBaseArquivo(const QString& nome);
// Writes a new file named nome (reduced to its base name) in the private temporary folder, never over
// an existing file: a name already taken gets "_2", "_3", ... before its extension. escreve writes the
// content to the path it is given (a scratch file beside the target); the finished file is then put in
// place exclusively (mode 0600). Returns the path written; throws rtl::Exception (nothing is left behind).
// pasta: a folder given by one of the functions above (the private temporary folder when empty).
QString GravaArquivoExclusivo(const QString& nome, const std::function<void(const QString& caminho)>& escreve,
                              const QString& pasta = QString());
// A file of this process's folder that the user is told to open himself, moved into the user's
// private temporary folder, which outlives the process (this process's folder goes with it): under
// its own name, never over another file there (a name taken gets "_2", "_3", ... before its
// extension). A file outside this process's folder stays where it is. Returns the path where the
// file is now; throws rtl::Exception when it cannot be moved (it is then where it was).
QString GuardaArquivo(const QString& caminho);
// Writes the file nome (reduced to its base name) in pasta (the private temporary folder when empty), replacing
// an earlier file of that name in one rename once escreve has written the whole content to the
// scratch path it is given; on an error nothing changes. Returns the path written.
QString GravaArquivoSubstituindo(const QString& nome, const std::function<void(const QString& caminho)>& escreve,
                                 const QString& pasta = QString());
// The bytes of a stored attachment written for viewing, under the stored name's base name
// (NomeBaseArquivo: a folder part, Windows' or this system's, is left behind, so a name from the
// database never leads anywhere but the private temporary folder); a name with nothing left ("", "."
// or "..") is refused. An earlier copy of the same name is replaced (GravaArquivoSubstituindo), so the
// file opened is always the one last written under that name. Returns the path written; throws
// rtl::Exception naming the refused name, with nothing written.
QString GravaAnexoTemporario(const QString& nomeArmazenado, const QByteArray& conteudo);
// The same, then the file opened with the shell's "open"; false when no program could be started.
bool AbreAnexo(const QString& nomeArmazenado, const QByteArray& conteudo, quintptr janela = 0);
// A special folder by its identifier, without a trailing separator; empty for an unknown one.
QString PastaEspecial(int csidl);
// The folder for application data shared by all users.
QString PastaDadosComuns();

// Whether the library file can be loaded (it is loaded and released at once).
bool DLLDisponivel(const QString& arquivo);

// Whether the bytes are a whole PDF file: its header at the start and its end mark in its last
// kilobyte (a file cut short, an HTML page or an empty one is not).
bool PdfCompleto(const QByteArray& conteudo);

// Merges the PDF files of the list, in list order, into the file nome (a plain file name) in the
// temporary folder and returns its path. Throws rtl::Exception when a file cannot be read or the
// target cannot be written; the target is then left as it was.
QString JuntaPDFs(const QStringList& arquivos, const QString& nome);
// The same merge written to the file at caminho (for a path that GravaArquivoExclusivo hands out).
// Throws rtl::Exception as above; an empty list is refused too.
void JuntaPDFsEm(const QStringList& arquivos, const QString& caminho);

// Starts a program with its parameters (one command-line text) and waits for it to end, letting the
// application process its pending events meanwhile; stops waiting when the application is
// closing down. False when it could not be started. There is no elevation on this platform: the
// program runs with the user's own rights.
bool ExecutaComoAdministrador(const QString& programa, const QString& parametros);
// Server libraries need no registration on this platform: when the file can be loaded and avisar
// is set, an information box says so; a file that cannot be loaded does nothing. Never throws.
void RegistraDLL(const QString& arquivo, bool registrar, bool avisar);
// The PDF merge is built into this library, so there is nothing to install: when avisar is set,
// an information box says so.
void InstalaPDFSplitMerge(bool avisar);
