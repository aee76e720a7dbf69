#pragma once
// The engine's collection of titles: written to a bank's remittance file or filled from a bank's
// return file by the rule class of the bank, and rendered as a plain-text report.
#include <QString>

#include <memory>
#include <typeinfo>
#include <vector>

#include "bankslip/ztcobranca.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/strings.h"

namespace bankslip {

enum TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

// The titles of a collection. The list owns its titles: it frees them when they are removed, when
// the list is cleared and when it is destroyed.
class TztTituloList {
 public:
  TztTituloList() = default;
  TztTituloList(const TztTituloList&) = delete;
  TztTituloList& operator=(const TztTituloList&) = delete;

  int Count() const { return static_cast<int>(itens_.size()); }
  // A copy of the title (TztTitulo::Assign) is appended; the caller keeps its own object.
  int Add(const TztTitulo& ATitulo);
  // The title at the index; an index out of range fails with an rtl::Exception.
  TztTitulo& GetItem(int Index) const;
  TztTitulo& Items(int Index) const { return GetItem(Index); }
  TztTitulo& operator[](int Index) const { return GetItem(Index); }
  // Store the given object itself, which the list then owns. SetItem frees the title it replaces.
  void SetItem(int Index, TztTitulo* ATitulo);
  void Insert(int Index, TztTitulo* ATitulo);
  // Position of that very object, or -1.
  int IndexOf(const TztTitulo* ATitulo) const;
  // Removes and frees the object; its former index, or -1 when it is not in the list.
  int Remove(TztTitulo* ATitulo);
  void Delete(int Index);
  void Clear() { itens_.clear(); }

  // From AStartAt on, the index of the first title whose class is exactly C (AExact) or is C or
  // derived from it; -1 when there is none or AStartAt is past the end.
  template <class C>
  int FindInstanceOf(bool AExact = true, int AStartAt = 0) const {
    for (int i = AStartAt < 0 ? 0 : AStartAt; i < Count(); ++i) {
      const TztTitulo& t = *itens_[size_t(i)];
      if (AExact ? typeid(t) == typeid(C) : dynamic_cast<const C*>(&t) != nullptr) return i;
    }
    return -1;
  }

 private:
  void ConferirIndice(int Index, int limite) const;
  std::vector<std::unique_ptr<TztTitulo>> itens_;
};

// A collection of titles and the remittance or return file it is written to or read from.
class TztCobranca {
 public:
  TztCobranca() = default;
  TztCobranca(const TztCobranca&) = delete;
  TztCobranca& operator=(const TztCobranca&) = delete;

  QString NomeArquivo;           // full name of the file to write or read
  int NumeroArquivo = 0;         // file sequence number
  rtl::TDateTime DataArquivo = 0;
  TLayoutArquivo LayoutArquivo = laCNAB400;
  TTipoMovimento TipoMovimento = tmRetorno;

  TztTituloList& Titulos() { return titulos_; }
  const TztTituloList& Titulos() const { return titulos_; }
  // The report, built anew on every read.
  rtl::TStringList Relatorio() const { return GerarRelatorio(); }

  // Writes the remittance file NomeArquivo through the rule class of the first title's bank. The
  // file is written only when the bank's writer succeeds, and then as a whole; the result is the
  // writer's.
  bool GerarRemessa();
  // Reads the return file NomeArquivo into Titulos; false for a file of fewer than 3 lines.
  bool LerRetorno();
  rtl::TStringList GerarRelatorio() const;

 private:
  TztTituloList titulos_;
};

// The report's text of an occurrence ("Outra ocorrência não identificada" for one without a text).
QString TextoTipoOcorrencia(TTipoOcorrencia tipo);

}  // namespace bankslip
