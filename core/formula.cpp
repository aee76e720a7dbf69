/*
 * Turns spreadsheet formula text into a tree, evaluates that tree with a resolver for names, and
 * runs a one-sheet grid whose cells may hold such formulas. Leitor parses with one method per
 * precedence level and Formula keeps the tree, which Calcula and Funcao walk recursively. Planilha
 * passes a resolver that turns a name into a cell and asks for its value, so dependencies are
 * calculated on demand. Names are defined before cells are written through them, and
 * Planilha::Calcula comes before NumeroDe or Grava, which take the results stored in the cells.
 */
#include "core/formula.h"

#include <cmath>
#include <limits>
#include <set>

#include <QFile>

#include <xlsxwriter.h>

namespace core::formula {

EFormula::EFormula(const QString& mensagem, int posicao)
    : rtl::Exception(QStringLiteral("%1 (posição %2)").arg(mensagem).arg(posicao)), Posicao(posicao) {}

// One node of the tree. A number uses only numero; a name, function or operator puts its
// upper-cased text or symbol in nome; operands and arguments sit in filhos in source order.
// posicao is kept so that an error during evaluation can still point into the text.
struct Formula::No {
  enum Tipo { Numero, Nome, Unario, Binario, Percentual, Funcao } tipo = Numero;
  double numero = 0;
  QString nome;   // name, function or operator
  int posicao = 1;
  std::vector<std::unique_ptr<No>> filhos;
};

namespace {

using No = Formula::No;

// Recursive descent over the formula's text; positions are 1-based.
class Leitor {
 public:
  explicit Leitor(const QString& t) : t_(t) {}

  // Reads the whole text or throws. After the outermost expression only blanks may remain, so "1+2
  // 3" fails at the 3 instead of silently giving 3.
  std::unique_ptr<No> Le() {
    Espacos();
    if (p_ < t_.size() && t_[p_] == u'=') ++p_;
    Espacos();
    if (p_ >= t_.size()) Falha(QStringLiteral("Fórmula vazia"));
    auto n = Comparacao();
    Espacos();
    if (p_ < t_.size()) Falha(QStringLiteral("Caractere inesperado \"%1\"").arg(t_[p_]));
    return n;
  }

 private:
  [[noreturn]] void Falha(const QString& m) const {
    throw EFormula(QStringLiteral("Fórmula ilegível: %1").arg(m), static_cast<int>(p_) + 1);
  }
  void Espacos() {
    while (p_ < t_.size() && t_[p_].isSpace()) ++p_;
  }
  // Skips blanks and then consumes s if it comes next. The blanks stay consumed on a mismatch,
  // which is harmless because no token depends on them. Near the end mid() returns a shorter
  // string, so the comparison simply fails.
  bool Aceita(const QString& s) {
    Espacos();
    if (t_.mid(p_, s.size()) == s) {
      p_ += s.size();
      return true;
    }
    return false;
  }
  std::unique_ptr<No> Binario(const QString& op, int pos, std::unique_ptr<No> a, std::unique_ptr<No> b) {
    auto n = std::make_unique<No>();
    n->tipo = No::Binario;
    n->nome = op;
    n->posicao = pos;
    n->filhos.push_back(std::move(a));
    n->filhos.push_back(std::move(b));
    return n;
  }
  // Lowest precedence level. The loop makes comparisons left-associative: 3>2>1 is read as
  // (3>2)>1, that is 1>1, which gives 0.
  std::unique_ptr<No> Comparacao() {
    auto a = Soma();
    for (;;) {
      Espacos();
      const int pos = static_cast<int>(p_) + 1;
      QString op;
      // The two-character operators must be tried first. With "<" ahead of "<=", the text "1<=2"
      // would lose its "<" and Soma would then stumble over the "=".
      for (const char* c : {"<>", "<=", ">=", "=", "<", ">"})
        if (Aceita(QString::fromLatin1(c))) {
          op = QString::fromLatin1(c);
          break;
        }
      if (op.isEmpty()) return a;
      a = Binario(op, pos, std::move(a), Soma());
    }
  }
  std::unique_ptr<No> Soma() {
    auto a = Produto();
    for (;;) {
      Espacos();
      const int pos = static_cast<int>(p_) + 1;
      if (Aceita(QStringLiteral("+"))) a = Binario(QStringLiteral("+"), pos, std::move(a), Produto());
      else if (Aceita(QStringLiteral("-"))) a = Binario(QStringLiteral("-"), pos, std::move(a), Produto());
      else return a;
    }
  }
  std::unique_ptr<No> Produto() {
    auto a = Potencia();
    for (;;) {
      Espacos();
      const int pos = static_cast<int>(p_) + 1;
      if (Aceita(QStringLiteral("*"))) a = Binario(QStringLiteral("*"), pos, std::move(a), Potencia());
      else if (Aceita(QStringLiteral("/"))) a = Binario(QStringLiteral("/"), pos, std::move(a), Potencia());
      else return a;
    }
  }
  // Both operands come from Unario, so an exponent may carry its own sign, as in 2^-1. Folding to
  // the left makes 2^3^2 equal (2^3)^2 = 64.
  std::unique_ptr<No> Potencia() {
    auto a = Unario();
    for (;;) {
      Espacos();
      const int pos = static_cast<int>(p_) + 1;
      if (!Aceita(QStringLiteral("^"))) return a;
      a = Binario(QStringLiteral("^"), pos, std::move(a), Unario());
    }
  }
  // Calls itself for the operand, so signs can be stacked: --2 is 2. A unary plus leaves no node.
  // The operand ends in Posfixo, so the percent sign is applied before the minus.
  std::unique_ptr<No> Unario() {
    Espacos();
    const int pos = static_cast<int>(p_) + 1;
    if (Aceita(QStringLiteral("-"))) {
      auto n = std::make_unique<No>();
      n->tipo = No::Unario;
      n->nome = QStringLiteral("-");
      n->posicao = pos;
      n->filhos.push_back(Unario());
      return n;
    }
    if (Aceita(QStringLiteral("+"))) return Unario();
    return Posfixo();
  }
  // Each percent sign wraps the value read so far in another node, so 50%% is 50/100/100 = 0.005.
  std::unique_ptr<No> Posfixo() {
    auto a = Primario();
    for (;;) {
      Espacos();
      const int pos = static_cast<int>(p_) + 1;
      if (!Aceita(QStringLiteral("%"))) return a;
      auto n = std::make_unique<No>();
      n->tipo = No::Percentual;
      n->posicao = pos;
      n->filhos.push_back(std::move(a));
      a = std::move(n);
    }
  }
  static bool InicioNome(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
  // "!", "$" and "." are accepted inside a name so that a reference such as Sheet1!$B$2 arrives as
  // a single name node, to be taken apart later by Referencia.
  static bool ParteNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'!';
  }
  std::unique_ptr<No> Primario() {
    Espacos();
    const int pos = static_cast<int>(p_) + 1;
    if (p_ >= t_.size()) Falha(QStringLiteral("Fim inesperado da fórmula"));
    const QChar c = t_[p_];
    if (c == u'(') {
      ++p_;
      auto n = Comparacao();
      if (!Aceita(QStringLiteral(")"))) Falha(QStringLiteral("Falta \")\""));
      return n;
    }
    if (c.isDigit() || c == u'.') {
      const qsizetype ini = p_;
      while (p_ < t_.size() && t_[p_].isDigit()) ++p_;
      if (p_ < t_.size() && t_[p_] == u'.') {
        ++p_;
        while (p_ < t_.size() && t_[p_].isDigit()) ++p_;
      }
      // The exponent is taken only when a digit follows the "e" and its optional sign. Otherwise
      // p_ stays on the "e", which the callers then reject as an unexpected character.
      if (p_ < t_.size() && (t_[p_] == u'e' || t_[p_] == u'E')) {
        qsizetype q = p_ + 1;
        if (q < t_.size() && (t_[q] == u'+' || t_[q] == u'-')) ++q;
        if (q < t_.size() && t_[q].isDigit()) {
          p_ = q;
          while (p_ < t_.size() && t_[p_].isDigit()) ++p_;
        }
      }
      bool ok = false;
      const double v = t_.mid(ini, p_ - ini).toDouble(&ok);
      if (!ok) {
        // Moves back to the start of the number so that the reported position is its first
        // character; a lone "." ends up here.
        p_ = ini;
        Falha(QStringLiteral("Número inválido"));
      }
      auto n = std::make_unique<No>();
      n->numero = v;
      n->posicao = pos;
      return n;
    }
    if (InicioNome(c)) {
      const qsizetype ini = p_;
      while (p_ < t_.size() && ParteNome(t_[p_])) ++p_;
      // Upper-casing here is what makes functions and names case-insensitive. Resolvers can
      // therefore look names up without converting them again.
      const QString nome = t_.mid(ini, p_ - ini).toUpper();
      Espacos();
      auto n = std::make_unique<No>();
      n->nome = nome;
      n->posicao = pos;
      // An opening parenthesis, even after blanks, is the sole mark of a function. Whether the
      // function exists and how many arguments it takes is checked at evaluation, so an unknown
      // one passes the reading step.
      if (p_ < t_.size() && t_[p_] == u'(') {
        ++p_;
        n->tipo = No::Funcao;
        Espacos();
        if (!Aceita(QStringLiteral(")"))) {
          for (;;) {
            n->filhos.push_back(Comparacao());
            if (Aceita(QStringLiteral(")"))) break;
            if (!Aceita(QStringLiteral(",")) && !Aceita(QStringLiteral(";")))
              Falha(QStringLiteral("Esperado \",\" ou \")\""));
          }
        }
        return n;
      }
      n->tipo = No::Nome;
      return n;
    }
    Falha(QStringLiteral("Caractere inesperado \"%1\"").arg(c));
  }

  const QString& t_;
  qsizetype p_ = 0;
};

[[noreturn]] void Erro(const No& n, const QString& m) { throw EFormula(m, n.posicao); }

// Rounds to d decimals with halves away from zero, as the spreadsheet does.
double Arredonda(double x, int d) {
  // For 1.005 with two decimals the product is 100.49999999999999; the nudge makes it 100.5 and
  // floor(101.0) gives 1.01. A negative d rounds to the left of the decimal point: 1250 with d =
  // -2 becomes 12.5, then 13, then 1300.
  const double f = std::pow(10.0, d);
  double y = x * f;
  // A product such as 2.675 * 100 = 267.49999999999997 is a half in decimal: nudge by an ulp.
  y = std::nextafter(y, y >= 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
  const double r = y >= 0 ? std::floor(y + 0.5) : std::ceil(y - 0.5);
  return r / f;
}

double Trunca(double x, int d) {
  const double f = std::pow(10.0, d);
  return std::trunc(x * f) / f;
}

double Calcula(const No& n, const Resolvedor& nomes);

void Aridade(const No& n, size_t min, size_t max) {
  if (n.filhos.size() < min || n.filhos.size() > max)
    Erro(n, QStringLiteral("Número de argumentos inválido para %1").arg(n.nome));
}

double Funcao(const No& n, const Resolvedor& nomes) {
  const QString& f = n.nome;
  // Arguments are evaluated when asked for, not in advance, and each call of arg repeats the
  // evaluation. That is why functions that use a value twice keep it in a local.
  auto arg = [&](size_t i) { return Calcula(*n.filhos[i], nomes); };
  if (f == u"IF") {
    Aridade(n, 2, 3);
    // Only the chosen branch is evaluated, so IF(A1=0,0,1/A1) does not divide by zero when A1 is
    // empty. Without a third argument a false condition gives 0.
    if (arg(0) != 0) return arg(1);
    return n.filhos.size() == 3 ? arg(2) : 0;
  }
  if (f == u"TRUE" || f == u"FALSE") {
    Aridade(n, 0, 0);
    return f == u"TRUE" ? 1 : 0;
  }
  if (f == u"ROUND") {
    Aridade(n, 2, 2);
    return Arredonda(arg(0), static_cast<int>(std::trunc(arg(1))));
  }
  if (f == u"TRUNC") {
    Aridade(n, 1, 2);
    return Trunca(arg(0), n.filhos.size() == 2 ? static_cast<int>(std::trunc(arg(1))) : 0);
  }
  if (f == u"INT") {
    Aridade(n, 1, 1);
    // Rounds down, unlike TRUNC, which cuts toward zero: INT(-2.5) is -3 and TRUNC(-2.5) is -2.
    return std::floor(arg(0));
  }
  if (f == u"ABS") {
    Aridade(n, 1, 1);
    return std::fabs(arg(0));
  }
  if (f == u"EXP") {
    Aridade(n, 1, 1);
    return std::exp(arg(0));
  }
  if (f == u"LN") {
    Aridade(n, 1, 1);
    const double x = arg(0);
    if (x <= 0) Erro(n, QStringLiteral("LN de um número que não é maior que zero"));
    return std::log(x);
  }
  if (f == u"POWER") {
    Aridade(n, 2, 2);
    const double a = arg(0), b = arg(1);
    const double r = std::pow(a, b);
    // pow reports trouble through its result: a negative base with a fractional exponent gives
    // NaN, and 0 to a negative power gives infinity. Both become an error here so that they don't
    // spread through dependent cells.
    if (std::isnan(r) || std::isinf(r)) Erro(n, QStringLiteral("Potência inválida"));
    return r;
  }
  if (f == u"MIN" || f == u"MAX" || f == u"SUM") {
    Aridade(n, 1, 255);
    // Starting from the first argument instead of 0 keeps MAX(-3,-1) at -1. The arity check above
    // guarantees that this argument exists.
    double r = arg(0);
    for (size_t i = 1; i < n.filhos.size(); ++i) {
      const double v = arg(i);
      if (f == u"SUM") r += v;
      else if (f == u"MIN") r = std::min(r, v);
      else r = std::max(r, v);
    }
    return r;
  }
  Erro(n, QStringLiteral("Função desconhecida: %1").arg(f));
}

double Calcula(const No& n, const Resolvedor& nomes) {
  switch (n.tipo) {
    case No::Numero: return n.numero;
    case No::Nome: {
      // An empty resolver is allowed and knows no names, so a formula of constants can be
      // evaluated without one.
      std::optional<double> v = nomes ? nomes(n.nome) : std::nullopt;
      if (!v) Erro(n, QStringLiteral("Nome desconhecido: %1").arg(n.nome));
      return *v;
    }
    case No::Unario: return -Calcula(*n.filhos[0], nomes);
    case No::Percentual: return Calcula(*n.filhos[0], nomes) / 100.0;
    case No::Funcao: return Funcao(n, nomes);
    case No::Binario: {
      // Both operands are evaluated before the operator is looked at, so an error on either side
      // surfaces whatever the operator is.
      const double a = Calcula(*n.filhos[0], nomes), b = Calcula(*n.filhos[1], nomes);
      const QString& op = n.nome;
      if (op == u"+") return a + b;
      if (op == u"-") return a - b;
      if (op == u"*") return a * b;
      if (op == u"/") {
        if (b == 0) Erro(n, QStringLiteral("Divisão por zero"));
        return a / b;
      }
      if (op == u"^") {
        const double r = std::pow(a, b);
        if (std::isnan(r) || std::isinf(r)) Erro(n, QStringLiteral("Potência inválida"));
        return r;
      }
      if (op == u"=") return a == b;
      if (op == u"<>") return a != b;
      if (op == u"<") return a < b;
      if (op == u">") return a > b;
      if (op == u"<=") return a <= b;
      // What remains is ">=", the last operator that Comparacao can build. A new operator needs
      // its own test above, or it would be calculated as this one.
      return a >= b;
    }
  }
  return 0;
}

// Walks the tree from the node down, so names come out in order of first appearance. Function
// names are left out because they carry another node type.
void Nomes(const No& n, QStringList& r) {
  if (n.tipo == No::Nome && !r.contains(n.nome)) r.append(n.nome);
  for (const auto& f : n.filhos) Nomes(*f, r);
}

}  // namespace

// The reader holds a reference to the member texto_ and lives only inside this constructor. If
// reading throws, no Formula object comes into being, so a finished one has a root node.
Formula::Formula(const QString& texto) : texto_(texto) {
  Leitor l(texto_);
  raiz_ = l.Le();
}
// The destructor and the moves are defined here because unique_ptr needs the complete type No to
// delete it. A moved-from formula has no root and must not be evaluated until it is assigned
// again.
Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

double Formula::Avalia(const Resolvedor& nomes) const { return Calcula(*raiz_, nomes); }

QStringList Formula::Nomes() const {
  QStringList r;
  // The qualification is needed because the member of the same name hides the free function.
  core::formula::Nomes(*raiz_, r);
  return r;
}

double Avalia(const QString& texto, const Resolvedor& nomes) { return Formula(texto).Avalia(nomes); }

std::optional<std::pair<int, int>> Referencia(const QString& texto) {
  QString t = texto;
  const qsizetype ex = t.lastIndexOf(u'!');
  // The sheet name is dropped without being compared to anything, since there is only one sheet.
  // "Sheet1!$B$2" goes on as "$B$2" and ends as column 1, row 1.
  if (ex >= 0) t = t.mid(ex + 1);
  t = t.toUpper();
  qsizetype p = 0;
  if (p < t.size() && t[p] == u'$') ++p;
  int coluna = 0, letras = 0;
  while (p < t.size() && t[p] >= u'A' && t[p] <= u'Z') {
    // Letters count in base 26 with A as 1 and no zero: "AA" is 1*26+1 = 27, returned as column
    // 26. The limit of three letters also keeps the sum from overflowing and sends longer words
    // back as plain names.
    coluna = coluna * 26 + (t[p].unicode() - u'A' + 1);
    ++p;
    if (++letras > 3) return std::nullopt;
  }
  if (letras == 0) return std::nullopt;
  if (p < t.size() && t[p] == u'$') ++p;
  if (p >= t.size()) return std::nullopt;
  bool ok = false;
  const int linha = t.mid(p).toInt(&ok);
  // toInt would accept a sign, so the first character must be a digit as well; otherwise "B+2"
  // would pass as B2.
  if (!ok || linha < 1 || !t[p].isDigit()) return std::nullopt;
  return std::make_pair(coluna - 1, linha - 1);
}

Planilha::Planilha(const QString& nomeFolha) : folha_(nomeFolha) {}

void Planilha::Limpa() {
  celulas_.clear();
  nomes_.clear();
  ordemNomes_.clear();
}

void Planilha::DefineNome(const QString& nome, const QString& referencia) {
  const auto r = Referencia(referencia);
  if (!r || nome.trimmed().isEmpty())
    throw rtl::Exception(QStringLiteral("Referência inválida para o nome %1: %2").arg(nome, referencia));
  const QString chave = nome.toUpper();
  // Defining a name again moves it to the new cell but keeps its first spelling and its place in
  // the order in which Grava writes the names.
  if (!nomes_.count(chave)) ordemNomes_.push_back(nome);
  nomes_[chave] = *r;
}

bool Planilha::TemNome(const QString& nome) const { return nomes_.count(nome.toUpper()) > 0; }

// Returns (column, row), whereas celulas_ is keyed by (row, column). Callers have to swap the pair
// when they look up a cell.
std::pair<int, int> Planilha::Celula_(const QString& nome) const {
  const auto it = nomes_.find(nome.toUpper());
  if (it == nomes_.end()) throw rtl::Exception(QStringLiteral("Nome não definido na planilha: %1").arg(nome));
  return it->second;
}

void Planilha::EscreveTexto(int coluna, int linha, const QString& texto, bool azul) {
  Celula& c = celulas_[{linha, coluna}];
  // Resetting the whole cell drops whatever it held before, including an earlier formula and its
  // calculated flag.
  c = Celula{};
  c.tipo = Celula::Texto;
  c.texto = texto;
  c.azul = azul;
}

void Planilha::EscreveNumero(int coluna, int linha, double valor) {
  Celula& c = celulas_[{linha, coluna}];
  c = Celula{};
  c.tipo = Celula::Numero;
  c.numero = valor;
}

void Planilha::EscreveFormula(int coluna, int linha, const QString& formula) {
  // may throw: the cell stays as it was
  EscreveFormula(coluna, linha, std::make_shared<const core::formula::Formula>(formula));
}

void Planilha::EscreveFormula(int coluna, int linha, std::shared_ptr<const core::formula::Formula> formula) {
  Celula& c = celulas_[{linha, coluna}];
  c = Celula{};
  c.tipo = Celula::Formula;
  const QString texto = formula->Texto().trimmed();
  // Only the text for the file loses its "="; evaluation uses the tree in formula.
  c.texto = texto.startsWith(u'=') ? texto.mid(1) : texto;
  c.formula = std::move(formula);
}

void Planilha::NumeroDoNome(const QString& nome, double valor) {
  const auto [col, lin] = Celula_(nome);
  EscreveNumero(col, lin, valor);
}

void Planilha::FormulaDoNome(const QString& nome, const QString& formula) {
  const auto [col, lin] = Celula_(nome);
  EscreveFormula(col, lin, formula);
}

void Planilha::FormulaDoNome(const QString& nome, std::shared_ptr<const core::formula::Formula> formula) {
  const auto [col, lin] = Celula_(nome);
  EscreveFormula(col, lin, std::move(formula));
}

double Planilha::NumeroDe(const QString& nome) const {
  const auto [col, lin] = Celula_(nome);
  const auto it = celulas_.find({lin, col});
  if (it == celulas_.end()) return 0;
  const Celula& c = it->second;
  if (c.tipo == Celula::Texto) throw rtl::Exception(QStringLiteral("A célula de %1 não contém um número").arg(nome));
  // A formula written since the last Calcula has no value yet and is refused. Writing a number
  // does not clear the flag in the formulas that use it, so Calcula must run again after an input
  // changes.
  if (c.tipo == Celula::Formula && !c.calculada)
    throw rtl::Exception(QStringLiteral("A planilha não foi calculada"));
  return c.numero;
}

// Gives a cell's number, calculating a formula on first use and returning the stored result
// afterwards. pilha lists the cells under evaluation: if A1 needs B1 and B1 needs A1, the second
// request for A1 finds it there and throws instead of recursing without end.
double Planilha::Valor(int coluna, int linha, std::vector<std::pair<int, int>>& pilha) {
  const auto it = celulas_.find({linha, coluna});
  if (it == celulas_.end()) return 0;
  Celula& c = it->second;
  switch (c.tipo) {
    case Celula::Vazia: return 0;
    case Celula::Numero: return c.numero;
    case Celula::Texto: throw EFormula(QStringLiteral("Célula de texto usada como número"), 1);
    case Celula::Formula: break;
  }
  if (c.calculada) return c.numero;
  for (const auto& p : pilha)
    if (p == std::make_pair(coluna, linha)) throw EFormula(QStringLiteral("Referência circular"), 1);
  pilha.emplace_back(coluna, linha);
  const double v = c.formula->Avalia([&](const QString& nome) -> std::optional<double> {
    // Defined names come before cell references, so a name such as TAX1 means its own cell and not
    // column TAX, row 1.
    auto n = nomes_.find(nome);
    std::pair<int, int> ref;
    if (n != nomes_.end()) ref = n->second;
    else if (auto r = Referencia(nome)) ref = *r;
    else return std::nullopt;
    return Valor(ref.first, ref.second, pilha);
  });
  pilha.pop_back();
  Celula& d = celulas_[{linha, coluna}];
  d.numero = v;
  d.calculada = true;
  return v;
}

void Planilha::Calcula() {
  // All flags are cleared before anything is evaluated, otherwise a formula could pick up a result
  // from the previous run. The order of the loop below doesn't matter, since Valor calculates what
  // a cell depends on first.
  for (auto& [k, c] : celulas_) c.calculada = false;
  std::vector<std::pair<int, int>> chaves;
  for (const auto& [k, c] : celulas_)
    if (c.tipo == Celula::Formula) chaves.push_back(k);
  for (const auto& [lin, col] : chaves) {
    std::vector<std::pair<int, int>> pilha;
    Valor(col, lin, pilha);
  }
}

void Planilha::Grava(const QString& caminho) const {
  const QByteArray arq = QFile::encodeName(caminho);
  lxw_workbook* wb = workbook_new(arq.constData());
  if (!wb) throw rtl::Exception(QStringLiteral("Não foi possível criar o arquivo %1").arg(caminho));
  auto falha = [&](const QString& m) {
    // Closing releases the workbook and may write a file, so the removal has to come after it.
    // This lambda does not return: it ends by throwing.
    workbook_close(wb);
    QFile::remove(caminho);
    throw rtl::Exception(m);
  };
  const QByteArray folha = folha_.toUtf8();
  lxw_worksheet* ws = workbook_add_worksheet(wb, folha.constData());
  if (!ws) falha(QStringLiteral("Nome de planilha inválido: %1").arg(folha_));
  lxw_format* azul = workbook_add_format(wb);
  format_set_font_color(azul, LXW_COLOR_BLUE);
  for (const auto& [k, c] : celulas_) {
    const auto [lin, col] = k;
    lxw_error e = LXW_NO_ERROR;
    switch (c.tipo) {
      case Celula::Vazia: break;
      case Celula::Numero: e = worksheet_write_number(ws, lin, col, c.numero, nullptr); break;
      case Celula::Texto:
        e = worksheet_write_string(ws, lin, col, c.texto.toUtf8().constData(), c.azul ? azul : nullptr);
        break;
      case Celula::Formula:
        // The result is stored beside the formula for programs that show the file without
        // recalculating; an uncalculated formula is written with 0.
        e = worksheet_write_formula_num(ws, lin, col, c.texto.toUtf8().constData(), nullptr,
                                        c.calculada ? c.numero : 0);
        break;
    }
    if (e != LXW_NO_ERROR) falha(QString::fromUtf8(lxw_strerror(e)));
  }
  for (const QString& nome : ordemNomes_) {
    const auto [col, lin] = nomes_.at(nome.toUpper());
    QString coluna;
    // Builds the column letters from the right. For column 27, c is 28: 27 % 26 gives B, then c
    // becomes 1 and gives A, so the result is "AB".
    for (int c = col + 1; c > 0; c = (c - 1) / 26) coluna.prepend(QChar(u'A' + (c - 1) % 26));
    const QByteArray ref = QStringLiteral("=%1!$%2$%3").arg(folha_, coluna).arg(lin + 1).toUtf8();
    if (workbook_define_name(wb, nome.toUtf8().constData(), ref.constData()) != LXW_NO_ERROR)
      falha(QStringLiteral("Nome inválido na planilha: %1").arg(nome));
  }
  // The file is written at this point, so disk errors show up here. The call also releases the
  // workbook, so this failure must not go through falha, which would close it twice.
  const lxw_error e = workbook_close(wb);
  if (e != LXW_NO_ERROR) {
    QFile::remove(caminho);
    throw rtl::Exception(QString::fromUtf8(lxw_strerror(e)));
  }
}

}  // namespace core::formula
