#pragma once
// What the settlement's receipt windows (by bank, by cheque, the conversion into promissory notes)
// and their detail windows do alike: reading amounts, the settlement's transaction, the totals of a
// query, removing a cached row, saving a detail into the open transaction, removing again the rows
// that another commit wrote meanwhile and checking the custody account typed in "Conta".
#include <QList>
#include <QString>

#include "core/centavos.h"
#include "platform/db/query.h"
#include "platform/rtl/variant.h"
#include "platform/ui/controls.h"

class TF_DetailGrid2;

namespace recebimento {

// A number field's value, 0 when empty.
double Numero(const db::TField& f);
// An amount in cents, as the server rounds it (ArredondaCentavos).
inline double Centavos(double v) { return ArredondaCentavos(v); }
// The percentage of an amount, worked out in decimal and rounded to cents the same way (5 % of 950,10
// is 47,51, never the 47,50 that binary arithmetic gives).
double PercentualCentavos(double valor, double percentual);
// A flag of the system's configuration set to 1.
bool Config1(const char* campo);
// Typing allowed or not, with the colour that shows it.
void Editavel(ui::TControl* c, bool sim);
// The data set is being inserted or edited.
bool EmEdicao(const db::TDataSet* d);

// The settlement window's database, and its transaction started unless one is open.
db::TDatabase& Base();
void IniciaTransacao();

// The sum of a column over every row, the current row kept (0 when the query is closed).
double Soma(db::TQuery& q, const char* campo);
// Opens a total query of the current settlement (:liquidacao) and shows its first column in `rotulo`.
double AbreTotal(db::TQuery& total, ui::TLabel* rotulo);
// Deletes the current row of a cached query and applies it; a failed apply cancels the updates.
void ExcluiAplica(db::TQuery& q);
// Refuses with `mensagem` when the two amounts differ at two decimals.
void ConfereTotais(double recebido, double pago, const QString& mensagem);

// Runs the global lookup list over `sql` (searched by words or not); the value of column `resultado`
// of the row chosen, null when none was. The lookup window must exist.
rtl::Variant EscolhaNaLista(const QString& sql, int resultado, bool porPalavra);

// A detail window's save into the receipt's open transaction (started when none is): the exit check,
// the post and the applied updates; a failed apply puts the row back into editing.
void GravaNaTransacao(TF_DetailGrid2& detalhe);
// Deletes, in a transaction of its own, the rows whose keys are listed: `inicio` + "k1,k2,..." + `fim`.
// The list is emptied once done.
void EliminaGravados(QList<double>& chaves, const QString& inicio, const QString& fim);

// The custody account typed in `numero` and the labels that show it.
struct TContaCorrente {
  ui::TEdit* numero;
  ui::TLabel* nome;
  ui::TLabel* banco;
  ui::TLabel* agencia;
  ui::TLabel* nomeBanco;
  ui::TLabel* nomeAgencia;
};
// The labels of the account line (its name, the bank's code and name, the agency's code and name), made
// in a row on a panel of the given box, each as wide as its text, so that a long bank name pushes the
// agency along instead of lying under it. The row stretches at its end.
void LinhaDaConta(QWidget* pai, int x, int y, int largura, ui::TLabel*& nome, ui::TLabel*& banco, ui::TLabel*& nomeBanco,
                  ui::TLabel*& agencia, ui::TLabel*& nomeAgencia);

// Looks the account up among the active ones the settlement's kind allows (and the establishment's,
// with local companies); fills the labels and `seq_conta`. An account not found clears them, warns
// when `avisa` and aborts. `programa` tags the query.
void ValidaConta(const TContaCorrente& conta, const char* programa, bool avisa, double& seq_conta);

}  // namespace recebimento
