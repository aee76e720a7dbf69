// The title payable editor's instalment button and its instalment window.
#include <cmath>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_gerar_parcelas_contas_pagar.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Leads the user from an open title to its instalments and back. b_parcelaClick stores an edited
// title that has no DATA_BAIXA, fills the instalment window from it and shows it modally;
// afterwards a contract registration closes the editor, while other titles are reopened through
// the list and put back in edit. JanelaParcelas creates the window on first use and keeps it in
// parcelas_ for later clicks, until LiberaJanelaParcelas deletes it.
TF_GerarParcelasContasPagar& TF_Titulo_Pagar_Detalhe::JanelaParcelas() {
  if (!parcelas_) {
    parcelas_ = ui::Create<TF_GerarParcelasContasPagar>(&ui::Application(), this);
    F_GerarParcelasContasPagar = parcelas_;
  }
  return *parcelas_;
}

// Resetting parcelas_ to null lets the next JanelaParcelas build a new window; if none was built,
// the delete does nothing.
void TF_Titulo_Pagar_Detalhe::LiberaJanelaParcelas() {
  aoRecusarRateio = nullptr;
  delete parcelas_;
  parcelas_ = nullptr;
}

void TF_Titulo_Pagar_Detalhe::b_parcelaClick(ui::TObject*) {
  db::TDataSet& t = Titulo();
  // The instalment split divides by the title's value: an empty or non-positive value is refused.
  db::TField& valor = t.FieldByName(QStringLiteral("VALOR"));
  if (DBEdit7->Text().trimmed().isEmpty() || valor.IsNull() || valor.AsFloat() <= 0) {
    if (DBEdit7->CanFocus()) DBEdit7->SetFocus();
    ui::Erro(QStringLiteral("Valor deve ser digitado !"));
  }
  GeraCustoTituloPagar();
  if (AtivaOuDesativa && t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull() && Editando()) {
    if (Lista->utiliza_devolucao == 1) Gravar(t);
    else Grava();
  }
  TF_GerarParcelasContasPagar& p = JanelaParcelas();
  const double v = t.FieldByName(QStringLiteral("VALOR")).AsFloat();
  p.Label7->SetMoney(v);
  p.DBText1->SetMoney(v);
  // The first due date proposed is the title's original due date.
  const db::TField& original = t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"));
  if (original.IsNull()) p.cxDateEdit1->Clear();
  else p.cxDateEdit1->SetDate(std::floor(original.AsDateTime()));
  const bool contrato = Lista->v_CadastroContrato;
  // For a contract the count is the contract value over the title value: 1200 over 100 proposes
  // 12.
  p.Edit1->SetText(contrato ? rtl::FloatToStr(Lista->v_ValorContrato / v) : QStringLiteral("1"));
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{p.Label5, p.Label8, p.Label6, p.DBText1}) c->SetVisible(contrato);
  p.AdrockRadioGroup1->SetItemIndex(contrato ? 0 : 2);
  p.ShowModal();
  if (contrato) {
    Close();
    return;
  }
  // A nonzero v_new_sequencial left by the window decides which title is reopened; with 0 the same
  // title is loaded again.
  const double chave = p.v_new_sequencial != 0 ? p.v_new_sequencial : t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
  Lista->AbreTitulo(chave, 0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
  if (Lista->Q_TituloPagar->Active() && !Lista->Q_TituloPagar->IsEmpty()) Lista->Q_TituloPagar->Edit();
  AbreDoTitulo(*Q_Custo_Titulo_Pagar);
  PageControl1->SetActivePage(TabSheet1);
  if (DBDateEdit2->CanFocus()) DBDateEdit2->SetFocus();
  gerou_parcela = 1;
}
