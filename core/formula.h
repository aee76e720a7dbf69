#pragma once
// The evaluator of the spreadsheet formulas stored with the calculation routines, and the small
// workbook that the interest pass fills, calculates and writes as an .xlsx file.
//
// Syntax: an optional leading "=", numbers with a decimal point, + - * / ^ and the postfix %, the
// comparisons = <> < > <= >= (true is 1, false 0), parentheses, names (defined names or cell
// references such as B2, case-insensitive; an empty cell is 0) and the functions IF, ROUND, POWER,
// EXP, LN, MIN, MAX, ABS, SUM, INT, TRUNC, TRUE and FALSE. Arguments are separated by "," or ";".
// As in the spreadsheet, a unary minus binds tighter than ^ (-2^2 is 4) and ^ is left-associative.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/rtl/exceptions.h"

namespace core::formula {

// A formula that cannot be read, or a calculation that fails (division by zero, LN of a number not
// greater than 0, an unknown name or function). Posicao counts from 1 in the formula's text.
class EFormula : public rtl::Exception {
 public:
  EFormula(const QString& mensagem, int posicao);
  int Posicao;
};

// Resolves a name (upper-cased): nullopt when the name is unknown.
using Resolvedor = std::function<std::optional<double>(const QString& nome)>;

// A formula read once and evaluated many times.
class Formula {
 public:
  explicit Formula(const QString& texto);   // throws EFormula when the text cannot be read
  ~Formula();
  Formula(Formula&&) noexcept;
  Formula& operator=(Formula&&) noexcept;
  double Avalia(const Resolvedor& nomes) const;   // throws EFormula
  const QString& Texto() const { return texto_; }
  // The names that the formula refers to (upper-cased, each once).
  QStringList Nomes() const;
  struct No;

 private:
  QString texto_;
  std::unique_ptr<No> raiz_;
};

// Reads and evaluates in one step.
double Avalia(const QString& texto, const Resolvedor& nomes);

// A one-sheet workbook of numbers, texts and formulas in column cells, with workbook-wide names that
// refer to cells of the sheet. Calcula evaluates every formula cell (a formula may refer to other
// formula cells; a circular reference is an error); Grava writes it as an .xlsx file with each
// formula and its calculated value.
class Planilha {
 public:
  explicit Planilha(const QString& nomeFolha = QStringLiteral("Sheet1"));
  QString NomeFolha() const { return folha_; }
  void Limpa();
  // Adds a name for a reference such as "Sheet1!$B$2"; throws rtl::Exception for a bad reference.
  void DefineNome(const QString& nome, const QString& referencia);
  bool TemNome(const QString& nome) const;
  // Cells by zero-based column and row.
  void EscreveTexto(int coluna, int linha, const QString& texto, bool azul = false);
  void EscreveNumero(int coluna, int linha, double valor);
  void EscreveFormula(int coluna, int linha, const QString& formula);   // throws EFormula
  // A formula read once, for many workbooks.
  void EscreveFormula(int coluna, int linha, std::shared_ptr<const core::formula::Formula> formula);
  // The same by a defined name; throws rtl::Exception for an unknown name.
  void NumeroDoNome(const QString& nome, double valor);
  void FormulaDoNome(const QString& nome, const QString& formula);
  void FormulaDoNome(const QString& nome, std::shared_ptr<const core::formula::Formula> formula);
  double NumeroDe(const QString& nome) const;   // the cell's (calculated) number; empty is 0
  void Calcula();   // throws EFormula
  // Writes the workbook to the path (replacing nothing: the caller picks a new path).
  void Grava(const QString& caminho) const;   // throws rtl::Exception

  struct Celula {
    enum Tipo { Vazia, Numero, Texto, Formula } tipo = Vazia;
    double numero = 0;
    QString texto;
    bool azul = false;
    std::shared_ptr<const core::formula::Formula> formula;
    bool calculada = false;
  };

 private:
  std::pair<int, int> Celula_(const QString& nome) const;
  double Valor(int coluna, int linha, std::vector<std::pair<int, int>>& pilha);
  QString folha_;
  std::map<std::pair<int, int>, Celula> celulas_;   // (row, column)
  std::map<QString, std::pair<int, int>> nomes_;    // upper-cased name -> (column, row)
  std::vector<QString> ordemNomes_;
};

// Parses a cell reference "B2", "$B$2" or "Sheet!$B$2" into (column, row), zero-based.
std::optional<std::pair<int, int>> Referencia(const QString& texto);

}  // namespace core::formula
