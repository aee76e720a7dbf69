// How the contract window adds and changes the titles receivable of a contract: through the titles
// receivable list, created for the one step and never shown.
#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva_janelas.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// Ties the list's life to a scope: the destructor frees F_Titulo_Receber_Novo on return and also
// when an exception passes through. References into the list must not outlive this object.
struct ListaReceber {
  explicit ListaReceber(TF_Contrato_Detalhe* dono) { CriaListaTituloReceber(dono); }
  ~ListaReceber() { ui::FreeAndNil(F_Titulo_Receber_Novo); }
};

void SemNovo(TF_Titulo_Receber_Novo_Detalhe* w) {
  w->B_Novo->SetVisible(false);
  w->Novo1->SetVisible(false);
  // Hiding alone is not enough for a menu entry: TPopupMenu::IsShortCut checks Enabled, not
  // Visible, so its shortcut would still work.
  w->Novo1->SetEnabled(false);
}

void Adiciona(TF_Contrato_Detalhe& contrato) {
  ListaReceber lista(&contrato);
  TF_Titulo_Receber_Novo& l = *F_Titulo_Receber_Novo;
  // Called by hand, because a window that is never shown does not get its show event.
  l.FormShow(nullptr);
  db::TQuery& t = *l.Q_Titulo_Receber;
  t.Insert();
  db::TDataSet& c = *contrato.Lista->Q_Contrato;
  auto titulo = [&](const char* n) -> db::TField& { return t.FieldByName(QString::fromLatin1(n)); };
  titulo("ID_CONTRATO").SetValue(c.FieldValue(QStringLiteral("ID_CONTRATO")));
  titulo("CODIGO_CLIENTE").SetValue(c.FieldValue(QStringLiteral("CODIGO_CLIENTE")));
  titulo("CODIGO_EMPRESA").SetValue(c.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  titulo("CODIGO_EMPRESA_LOCAL").SetValue(c.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  titulo("ORIGEM").SetAsString(QStringLiteral("T"));
  // The value and its date are copied as a pair, and only when the value is not zero.
  if (c.FieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")).AsFloat() != 0) {
    titulo("VALOR_FECHAMENTO_CAMBIO").SetValue(c.FieldValue(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")));
    titulo("DATA_FECHAMENTO_CAMBIO").SetValue(c.FieldValue(QStringLiteral("DATA_FECHAMENTO_CAMBIO")));
  }
  TF_Titulo_Receber_Novo_Detalhe* w = &l.Janela();
  // Points the detail window at the list's query, where the record inserted above is waiting.
  w->MainTable = &t;
  SemNovo(w);
  w->ShowModal();
  // A record still being edited after the window closes was not saved, so it is dropped while the
  // list still exists.
  if (::Editando(t)) t.Cancel();
}

void Modifica(TF_Contrato_Detalhe& contrato, double chave) {
  ListaReceber lista(&contrato);
  TF_Titulo_Receber_Novo& l = *F_Titulo_Receber_Novo;
  l.AbreTitulo(0, chave);
  SemNovo(&l.Janela());
  // The list is freed on return, so whatever this click starts has to finish within the call.
  l.B_Altera->Click();
}

}  // namespace

// Makes the two functions above reachable from outside, since the unnamed namespace hides them
// from other source files. It has to run before the contract window uses these hooks.
void InstalaTitulosReceberContrato() {
  TitulosReceberContrato().Adiciona = Adiciona;
  TitulosReceberContrato().Modifica = Modifica;
}
