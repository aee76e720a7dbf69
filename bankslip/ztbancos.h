#pragma once
// The rule classes of the banks and their registry. Everything that differs from bank to bank on a
// slip lives in one rule class per bank, named "TztBanco" plus the three-digit bank code. The engine
// finds the class by that name, creates one instance per call and calls the operation by its name.
#include <QString>
#include <QStringList>
#include <QStringView>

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

// The operations every rule class publishes, in their order of declaration.
const QStringList& OperacoesRegraBanco();

// Registry (names compared without letter case). A name registered again keeps its first class.
void RegistrarClasseBanco(const QString& nomeClasse, TztFabricaRegra fabrica);
// Registers the rule classes of the 28 banks, in the order 707, 237, 001, ... 094; runs once.
// It also runs by itself when the library starts.
void RegistrarBancos();
// Registered class names, in registration order.
QStringList ClassesBancoRegistradas();
// nullptr when no class of that name is registered.
TztFabricaRegra ProcurarClasseBanco(QStringView nomeClasse);
// The class registered as "TztBanco" followed by the given three-character bank code.
TztFabricaRegra ProcurarClassePorCodigo(const QString& codigo3);
// "TztBanco" followed by the bank code right-aligned to three digits with zeros.
QString NomeClasseBanco(const QString& codigoBanco);

}  // namespace bankslip
