#pragma once
// The rule classes of the banks and their registry. Everything that differs from bank to bank on a
// slip lives in one rule class per bank, named "TztBanco" plus the three-digit bank code. The engine
// finds the class by that name, creates one instance per call and calls the operation by its name.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <memory>

#include "bankslip/ztcobranca.h"
#include "platform/rtl/strings.h"

namespace bankslip {

class TztCobranca;  // the collection of titles behind the remittance and return files

// Where the lines of a remittance go, one after the other, as they are made (a file, a list).
class TztSaidaRemessa {
 public:
  virtual ~TztSaidaRemessa() = default;
  void Linha(const QString& linha) {
    ++linhas_;
    Escrever(linha);
  }
  // Lines given so far.
  int Linhas() const { return linhas_; }

 protected:
  virtual void Escrever(const QString& linha) = 0;

 private:
  int linhas_ = 0;
};

// The lines of a return file as they are read, so that a large file is never held whole: the
// reader stands on one line and sees the three after it. A file is read as Windows-1252 text whose
// lines end in CR LF, LF or CR (the lines of TStringList::LoadFromFile); a list is read as it stands.
class TztLinhasRetorno {
 public:
  // Fails with the file's name and the system's reason when the file cannot be opened.
  explicit TztLinhasRetorno(const QString& arquivo);
  explicit TztLinhasRetorno(const rtl::TStringList& linhas);
  ~TztLinhasRetorno();
  TztLinhasRetorno(const TztLinhasRetorno&) = delete;
  TztLinhasRetorno& operator=(const TztLinhasRetorno&) = delete;

  // It starts on the first line; false when there is none.
  bool Vazio() const { return prontas_ == 0; }
  // The current line (empty past the end) and its number, 1 for the first.
  const QString& Linha() const { return Adiante(0); }
  int Numero() const { return numero_; }
  // The k-th line after the current one (k up to 3); an empty text when the file has no such line.
  const QString& Adiante(int k) const;
  // Whether at least k lines follow the current one (k up to 3).
  bool Seguem(int k) const { return prontas_ > k; }
  // Moves to the next line; false when there is none (the current line is then past the end).
  bool Avancar();

 private:
  bool LerDoArquivo(QString& linha);
  struct Arquivo;
  std::unique_ptr<Arquivo> arquivo_;
  const rtl::TStringList* lista_ = nullptr;
  int proximaDaLista_ = 0;
  QString janela_[4];
  int inicio_ = 0;   // position in janela_ of the current line
  int prontas_ = 0;  // lines held from the current one on (0 past the end)
  int numero_ = 1;
};

// A short text written in place: the rules write the fields of a free field or of a digit's input
// into it, and the engine reads them from it, without a text of their own on the heap (a text longer
// than the room in place goes on the heap).
class TztDigitos {
 public:
  static constexpr int kCapacidade = 48;

  TztDigitos() = default;
  TztDigitos(const TztDigitos&) = delete;
  TztDigitos& operator=(const TztDigitos&) = delete;

  qsizetype Tamanho() const { return n_; }
  const char16_t* Dados() const { return p_; }
  QStringView Vista() const { return QStringView(p_, n_); }
  operator QStringView() const { return Vista(); }
  QString Texto() const { return QString(reinterpret_cast<const QChar*>(p_), n_); }
  // Keeps the first n characters.
  void Encurtar(qsizetype n) {
    if (n < n_) n_ = n < 0 ? 0 : n;
  }
  // Room for n more characters at the end, for the caller to write.
  char16_t* Reservar(qsizetype n) {
    if (n > capacidade_ - n_) Crescer(n);
    char16_t* p = p_ + n_;
    n_ += n;
    return p;
  }
  TztDigitos& operator<<(char16_t c) {
    *Reservar(1) = c;
    return *this;
  }
  // A literal, without looking for its end.
  template <std::size_t N>
  TztDigitos& operator<<(const char16_t (&literal)[N]) {
    char16_t* p = Reservar(N - 1);
    for (std::size_t i = 0; i + 1 < N; ++i) p[i] = literal[i];
    return *this;
  }
  TztDigitos& operator<<(QStringView v) {
    char16_t* p = Reservar(v.size());
    const char16_t* o = v.utf16();
    for (qsizetype i = 0; i < v.size(); ++i) p[i] = o[i];
    return *this;
  }
  // A piece that knows its width and writes itself (a slip field).
  template <class T>
    requires requires(const T& x, char16_t*& p) {
      x.Largura();
      x.EscreverEm(p);
    }
  TztDigitos& operator<<(const T& x) {
    char16_t* p = Reservar(x.Largura());
    x.EscreverEm(p);
    return *this;
  }

 private:
  void Crescer(qsizetype n);
  char16_t* p_ = d_;
  qsizetype n_ = 0;
  qsizetype capacidade_ = kCapacidade;
  QString grande_;
  char16_t d_[kCapacidade];
};

// Base of every rule class. A rule class holds no data; each call may be made on a new instance.
class TztRegraBanco {
 public:
  virtual ~TztRegraBanco() = default;

  // The class's name, e.g. "TztBanco237".
  virtual QString ClassName() const = 0;
  // Whether the class publishes an operation of that name (without letter case).
  virtual bool PublicaOperacao(QStringView nome) const;

  virtual QString GetNomeBanco() = 0;
  virtual QString GetCampoLivreCodigoBarra(const TztTitulo& ATitulo) = 0;
  virtual QString CalcularDigitoNossoNumero(const TztTitulo& ATitulo) = 0;
  // The free field as the bar code takes it: written into Destino when it has its 25 positions; the
  // answer is its length. The base takes the text of GetCampoLivreCodigoBarra; the banks' own rules
  // write theirs in place.
  virtual qsizetype CampoLivreCodigoBarraEm(const TztTitulo& ATitulo, char16_t (&Destino)[25]);
  // The five printed boxes; a bank that changes nothing leaves the texts as it got them. The base
  // writes the bank's texts from FormatarBoletoBanco (the slip texts per bank).
  virtual void FormatarBoleto(const TztTitulo& ATitulo, QString& AAgenciaCodigoCedente,
                              QString& ANossoNumero, QString& ACarteira, QString& AEspecieDocumento,
                              QString& AUsoBanco);
  // Banks without remittance and return files keep these: nothing is read or written, result false.
  virtual bool LerRetorno(TztCobranca* ACobranca, const rtl::TStringList& Retorno);
  // The return read as its lines come (the source stands on the first). The base gathers the lines
  // for LerRetorno; the banks with return files read them straight.
  virtual bool LerRetornoDe(TztCobranca* ACobranca, TztLinhasRetorno& Retorno);
  virtual bool GerarRemessa(TztCobranca* ACobranca, rtl::TStringList& Remessa);
  // The remittance's lines given to Saida as they are made, so that a large file is never held whole.
  // The base gives the lines of GerarRemessa; the banks with files write them straight.
  virtual bool GerarRemessaEm(TztCobranca* ACobranca, TztSaidaRemessa& Saida);

 protected:
  // The error of the banks without remittance or return files ("%s - %s": code and name).
  [[noreturn]] void RemessaIndisponivel();
  [[noreturn]] void RetornoIndisponivel(const char* arquivo = "retorno");
  // The last three characters of the class's name (the bank's code).
  QString CodigoBanco() const;
};

// The slip texts of a bank whose rule class keeps the base's FormatarBoleto: writes the five boxes
// and answers true, or answers false (texts untouched) for a bank that has none.
bool FormatarBoletoBanco(const QString& codigoBanco, const TztTitulo& ATitulo, QString& AAgenciaCodigoCedente,
                         QString& ANossoNumero, QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco);

using TztFabricaRegra = std::unique_ptr<TztRegraBanco> (*)();
// The same class made in the room the caller gives, kTamanhoRegraNoLugar bytes aligned for any type
// (the rule classes hold no data): the slip operations make their instance so, without the heap.
using TztCriarRegraNoLugar = TztRegraBanco* (*)(void* lugar);
inline constexpr std::size_t kTamanhoRegraNoLugar = 16;

// A registered class.
struct TztClasseRegra {
  TztFabricaRegra fabrica = nullptr;
  TztCriarRegraNoLugar criarNoLugar = nullptr;  // nullptr: made by fabrica only
};

// The operations every rule class publishes, in their order of declaration.
const QStringList& OperacoesRegraBanco();

// Registry (names compared without letter case). A name registered again keeps its first class.
void RegistrarClasseBanco(const QString& nomeClasse, TztFabricaRegra fabrica, TztCriarRegraNoLugar criarNoLugar = nullptr);
// Registers the rule classes of the 28 banks, in the order 707, 237, 001, ... 094; runs once.
// It also runs by itself when the library starts.
void RegistrarBancos();
// Registered class names, in registration order.
QStringList ClassesBancoRegistradas();
// nullptr when no class of that name is registered.
TztFabricaRegra ProcurarClasseBanco(QStringView nomeClasse);
// The class registered as "TztBanco" followed by the given three-character bank code.
TztFabricaRegra ProcurarClassePorCodigo(const QString& codigo3);
// The same, with both ways of making it; fabrica is nullptr when no class is registered.
TztClasseRegra ProcurarClasseRegra(QStringView codigo3);
// "TztBanco" followed by the bank code right-aligned to three digits with zeros.
QString NomeClasseBanco(const QString& codigoBanco);

}  // namespace bankslip
