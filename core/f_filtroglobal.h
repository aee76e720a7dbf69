#pragma once
// TF_FiltroGlobal ("Filtro"): the user of a list window composes a condition (free SQL for the user's
// own session, helped by buttons that insert comparisons for a chosen column) and the sort columns.
// The builder never changes the list's query: Filtro returns the new SQL text
//   SELECT * FROM ( <list SQL>) X where (<condition>) AND (<extra>)/* Clausula ORDER BY */ order by ...
// and the list query's parameters (ParametersValues), which the list window applies. OK first runs
// the statement with "1 = 0" so that the server checks it.
//
// Every value that the buttons put into the condition is a literal of its own: texts in single quotes
// with inner quotes doubled, dates through TO_DATE of a checked date, numbers only as numbers read
// with the decimal comma (a value for a number column that is no number is refused).
#include <QString>
#include <QStringList>
#include <vector>

#include "core/c_global_form.h"
#include "platform/db/query.h"

struct TParametroFiltro {
  rtl::Variant Valor;                       // column 0
  QString Nome;                             // column 1
  db::TFieldType Tipo = db::TFieldType::ftUnknown;   // column 2
};

// Asks one value in a small modal window ("F_InputBox"); false on cancel.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

namespace filtro {
// Whether a field of this type holds a number (whole, float, money, Boolean).
bool Numerico(db::TFieldType tipo);
// A number as a clerk types it (decimal comma, thousands in groups of three with a point:
// "1.234,56", "-10,5", ",5") as the SQL number literal of the same value ("1234.56"); false for any
// other text ("1.5", "10 OR 1=1"), which never reaches a statement.
bool Numero(const QString& valor, QString& literal);
// What a clerk is told when a value typed for a number column is no number.
QString NumeroInvalido(const QString& campo);
// The literal of a typed value for a field of that type; false (and an empty literal) for a date that
// is not a date, or for a number column's value that is no number.
bool Literal(db::TFieldType tipo, const QString& valor, QString& literal);
// Text literal in single quotes, inner quotes doubled.
QString Texto(const QString& valor);
// The order of the chosen sort list: its comma text, trimmed, with "\"CAMPO desc\"" as "\"CAMPO\" desc".
QString Ordem(const QStringList& escolhidos);
// The condition: memo and extra condition, each in parentheses, joined with AND.
QString Condicao(const QString& memo, const QString& extra);
}  // namespace filtro

class TF_FiltroGlobal : public TFilter {
 public:
  explicit TF_FiltroGlobal(ui::TComponent* AOwner);

  QString SQL_MAINTABLE;
  QString CONDICAO_EXTRA;
  QString ResultCommand;
  int ParametersCount = 0;
  std::vector<TParametroFiltro> ParametersValues;

  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet* TabSheet1 = nullptr;   // "Critério de Seleção"
  ui::TTabSheet* TabSheet2 = nullptr;   // "Classificação"
  ui::TListBox* ListFieldWhere = nullptr;
  ui::TMemo* MemoWhere = nullptr;
  ui::TSpeedButton* B_Limpar = nullptr;
  ui::TSpeedButton* B_Restaurar = nullptr;
  ui::TGroupBox* GroupBox1 = nullptr;   // "Operadores"
  ui::TSpeedButton *B_Igual = nullptr, *B_Diferente = nullptr, *B_Menor = nullptr, *B_Maior = nullptr,
                   *B_MenorIgual = nullptr, *B_MaiorIgual = nullptr, *B_AbreParenteses = nullptr,
                   *B_FechaParenteses = nullptr, *B_E = nullptr, *B_OU = nullptr, *B_Iniciado = nullptr,
                   *B_Contendo = nullptr, *B_Finalizado = nullptr, *B_Periodo = nullptr;
  ui::TListBox* ListFieldOrder = nullptr;
  ui::TListBox* ListFieldOrderSelect = nullptr;
  ui::TSpeedButton* B_Adiciona = nullptr;
  ui::TSpeedButton* B_Remove = nullptr;
  ui::TCheckBox* ckDesc = nullptr;
  db::TQuery Query1;

  // Prepares the window for the list query and shows it (Oculto false) or builds the result at once.
  QString Filtro(db::TQuery* MainTable, bool Oculto);

  void B_OKClick(ui::TObject* Sender) override;
  // Esc is "&Cancela", wherever the focus is.
  void FormKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift) override;
  void Compara(const QString& operador, const QString& titulo);
  void Padrao(const QString& antes, const QString& depois, const QString& titulo);
  void PeriodoClick();
  void AdicionaClick();
  void RemoveClick();

 private:
  // The selected column of ListFieldWhere ("" when none) and its type.
  QString CampoSelecionado() const;
  db::TFieldType TipoDoCampo(const QString& campo) const;
  void InvalidoMensagem(const QString& campo) const;
  void Acrescenta(const QString& texto);
  // Builds ResultCommand and tests it; false (after the error box) when the test fails.
  bool Monta();
  db::TQuery* MTable = nullptr;
  QString StrWhere;
};
