#pragma once
// The shared lookup windows. A caller gives an SQL text and the column to return and gets back the
// value of that column of the row the user chose (Null on cancel):
//
//   rtl::Variant codigo;
//   F_PesquisaGlobal5->Open("SELECT CODIGO_BANCO, NOME FROM KOLVA_FIN.BANCO", 1, codigo, "NOME",
//                           pgWordSearch, 1, 2);
//
// TF_PesquisaGlobal (classic): the caller writes the SQL with the parameter :WordSearch itself.
// TF_PesquisaGlobal2 / TF_PesquisaGlobal5: the window wraps the caller's SQL and searches any column
// with an operator; the condition goes after the line "/* Clausula WHERE */", the order after
// "/* Clausula ORDER BY */". TF_PesquisaGlobal5 chooses a single hit at once. TF_PesquisaGlobal5Report
// is the multi-select lookup, driven by its parametrosPesquisa.
//
// The four are created at start-up into the globals below, owned by the library's application object.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/query.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace pesquisa {
// Letter-case choice of the search.
enum class TCaixa { Maiusculas, Minusculas, Identico };
// The comparison for one operator ("Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=",
// "<>"): the trimmed value as a text literal, inner single quotes doubled; ends with a blank.
QString Predicado(const QString& operador, const QString& valor);
// The condition line for a column (without quotes) by the letter-case choice.
QString CondicaoPesquisa(const QString& coluna, const QString& operador, const QString& valor, TCaixa caixa);
// The condition line for a column of the given field type: a number column compared with "=", "<",
// "<=", ">", ">=" or "<>" takes the typed value as a number read with the decimal comma, and a date
// column a date (never as a text, which the database would compare as text, nor wrapped in
// Upper/Lower); false when the value is no number or no date, and nothing of it reaches the
// statement. Other columns and operators as above (a number or date column is matched by LIKE on
// its text as the database writes it).
bool CondicaoPesquisa(const QString& coluna, const QString& operador, const QString& valor, TCaixa caixa,
                      db::TFieldType tipo, QString& linha);
// The same for a date column: the typed date (dd/mm/yyyy, with a time when one is typed) as the
// literal TO_DATE('dd/mm/yyyy', 'DD/MM/YYYY'); false for a text that is no date (31/02/2024), and
// nothing of it reaches the statement.
bool Data(const QString& valor, QString& literal);
// What a clerk is told when a value typed for a date column is no date.
QString DataInvalida(const QString& campo);
// Replaces the condition of a wrapped lookup's SQL: the lines from the last "/* Clausula WHERE */" up to
// the last "/* Clausula ORDER BY */" become the marker and the given condition line.
void TrocaCondicao(rtl::TStringList& sql, const QString& linhaWhere);
// Replaces the order: from the last "/* Clausula ORDER BY */" line on, the marker and ORDER BY "COLUNA".
void TrocaOrdem(rtl::TStringList& sql, const QString& coluna);
// The SQL of the classic lookup's title sort (OrdenaGridPorColuna) for a field.
QString OrdenaSQL(const QString& S, const QString& campo);
// A name in double quotes, an inner double quote doubled.
QString Aspas(const QString& nome);
}  // namespace pesquisa

// Title click of the classic lookup (and of other windows): sorts the grid's query by the column,
// toggling the direction; a failing statement shows "Erro no filtro!", restores the SQL and aborts.
void OrdenaGridPorColuna(ui::TDBGrid* Grid, ui::TColumn* Column);

// What the lookups share: the query and its grid, the buttons and the menus.
class TF_PesquisaBase : public ui::TForm {
 public:
  int ResultField = 1;          // from 1
  bool WordSearch = false;

  db::TQuery Query;
  db::TDataSource DataSource1;
  ui::TPanel* Panel_ToolBar = nullptr;
  ui::TSpeedButton* B_OK = nullptr;
  ui::TSpeedButton* B_Cancela = nullptr;
  ui::TSpeedButton* B_Tabela = nullptr;
  ui::TSpeedButton* B_Busca = nullptr;     // B_Pesquisa or B_Localiza
  ui::TPanel* Panel1 = nullptr;            // the search panel
  ui::TEdit* Word_Search = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem* Pesquisa1 = nullptr;      // search, F3
  ui::TMenuItem* OK1 = nullptr;            // Enter
  ui::TMenuItem* Cancela1 = nullptr;       // Esc
  ui::TPopupMenu* PopupMenu2 = nullptr;    // on the search edit
  ui::TMenuItem* Localizar1 = nullptr;     // Enter

  virtual void BuscaClick(ui::TObject* Sender) = 0;
  void B_OKClick(ui::TObject*) { SetModalResult(ui::mrOk); }
  void B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }

 protected:
  TF_PesquisaBase(ui::TComponent* AOwner, const QString& name, const QString& busca, const QString& buscaCaption,
                  const QString& localizar);
  // The value of column n (from 1) of the current row; Null when there is none.
  rtl::Variant Coluna(int n) const;
};

class TF_PesquisaGlobal : public TF_PesquisaBase {
 public:
  explicit TF_PesquisaGlobal(ui::TComponent* AOwner);
  ui::TLabel* Label1 = nullptr;
  ui::TRadioButton* RadioButton1 = nullptr;   // "Conteúdo"
  ui::TRadioButton* RadioButton2 = nullptr;   // "Iniciado por"
  ui::TRadioButton* RadioButton3 = nullptr;   // "Finalizado por"

  // The caller set Query's SQL (with :WordSearch), ResultField and WordSearch.
  void Open(rtl::Variant& Result);
  rtl::Variant GetResults(int index) const;   // from 1

  void FormShow(ui::TObject* Sender) override;
  void BuscaClick(ui::TObject* Sender) override;
  // The parameter from the search edit by the search mode.
  QString TextoPesquisa() const;

 private:
  std::vector<rtl::Variant> Results;
};

// The wrapped lookups' search panel and search.
class TF_PesquisaWrapped : public TF_PesquisaBase {
 public:
  ui::TComboBox* ComboBox1 = nullptr;         // column
  ui::TComboBox* ComboBox2 = nullptr;         // operator
  ui::TRadioButton* RadioMaiuscula = nullptr;
  ui::TRadioButton* RadioMinuscula = nullptr;
  ui::TRadioButton* RadioIdentico = nullptr;

  pesquisa::TCaixa Caixa() const;
  // The condition of the search panel for the chosen column; false (after telling the user) when the
  // value typed for a number column is no number.
  bool CondicaoDoPainel(QString& linha);
  // Puts the condition for the panel's choice into the SQL and opens the query.
  void Pesquisa();
  void DBGrid1TitleClick(ui::TColumn* Column);

 protected:
  TF_PesquisaWrapped(ui::TComponent* AOwner, const QString& name, const QStringList& operadores,
                     const QString& busca, const QString& buscaCaption, const QString& localizar);
  // Fills the column list and selects the defaults (positions from 1).
  void PreparaPainel(int DefaultField, int DefaultOperator);
};

// The values bound to a lookup's parameters, by name (without the colon).
using TValoresPesquisa = std::vector<std::pair<QString, rtl::Variant>>;

class TF_PesquisaGlobal2 : public TF_PesquisaWrapped {
 public:
  explicit TF_PesquisaGlobal2(ui::TComponent* AOwner);
  // Params are bound to the SQL's parameters (every other parameter is Null) and stay bound while
  // the user searches.
  void Open(const QString& SQL, int ResultField, rtl::Variant& Result, pgStyle Style = pgWordSearch,
            int DefaultOperator = 1, int DefaultField = 1, const TValoresPesquisa& Params = {});
  void BuscaClick(ui::TObject* Sender) override;
};

class TF_PesquisaGlobal5 : public TF_PesquisaWrapped {
 public:
  explicit TF_PesquisaGlobal5(ui::TComponent* AOwner);
  void Open(const QString& SQL, int ResultField, rtl::Variant& Result, const QString& OrderField = {},
            pgStyle Style = pgWordSearch, int DefaultOperator = 1, int DefaultField = 1);
  // Searches; exactly one row is chosen at once, two or more end quietly on the first row.
  void BuscaClick(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;

 private:
  bool focaBusca_ = false;
};

struct TParametrosPesquisa {
  QString Sql;
  rtl::Variant ResultField = rtl::Variant(1);
  rtl::Variant DefaultField = rtl::Variant(2);
  rtl::Variant DefaultOperator = rtl::Variant(3);
  QString nomeCampoAtivo;
  pgStyle Style = pgWordSearch;
  bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaWrapped {
 public:
  explicit TF_PesquisaGlobal5Report(ui::TComponent* AOwner);
  TParametrosPesquisa parametrosPesquisa;
  ui::TPanel* pnlMultiplasSelecao = nullptr;
  ui::TSpeedButton* B_SelecionarTodos = nullptr;
  ui::TSpeedButton* B_DesmarcarTodos = nullptr;
  ui::TSpeedButton* B_InverterSelecao = nullptr;
  ui::TPanel* pnlAtivo = nullptr;
  ui::TCheckBox* ckAtivos = nullptr;
  ui::TCheckBox* ckInativos = nullptr;

  // The chosen texts; none on cancel.
  std::optional<QStringList> Open();
  void BuscaClick(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  QString CampoAtivo() const { return campoAtivo_; }

 private:
  void Marca(int valor);   // -1 inverts
  QString campoAtivo_;
  bool preparando_ = false;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
