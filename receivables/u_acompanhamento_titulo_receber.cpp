// The collection follow-up window.
#include "receivables/u_acompanhamento_titulo_receber.h"

#include "core/u_kolva_janelas.h"

// The window's constructor does not assign this pointer; the destructor resets it.
TF_Acompanhamento_Titulo_Receber* F_Acompanhamento_Titulo_Receber = nullptr;

TF_Acompanhamento_Titulo_Receber::TF_Acompanhamento_Titulo_Receber(ui::TComponent* AOwner, db::TDataSource* ds)
    : TF_DetailGrid5(AOwner, QStringLiteral("F_Acompanhamento_Titulo_Receber")) {
  SetCaption(QStringLiteral("Acompanhamento de Cobrança"));
  resize(560, 360);
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  auto* p = new ui::TPanel(this, QStringLiteral("Panel1"));
  p->SetBounds(0, 44, 560, 310);
  Label1 = new ui::TLabel(p, QStringLiteral("Label1"), QStringLiteral("Comentários"));
  Label1->SetBounds(8, 4, 200, 16);
  DBRichEdit1 = Campo<ui::TDBMemo>(p, QStringLiteral("DBRichEdit1"), ds, QStringLiteral("COMENTARIO"), 8, 22, 540, 220);
  cbProxAcompanhamento = new ui::TCheckBox(p, QStringLiteral("cbProxAcompanhamento"), QStringLiteral("Próximo Acompanhamento em"));
  cbProxAcompanhamento->SetBounds(8, 256, 200, 22);
  // The lambda captures this, which works because the check box is created inside this window's
  // own panel.
  cbProxAcompanhamento->OnClick = [this](ui::TObject* s) { cbProxAcompanhamentoClick(s); };
  DBEDATA_PROX_OCORRENCIA =
      Campo<ui::TDBDateEdit>(p, QStringLiteral("DBEDATA_PROX_OCORRENCIA"), ds, QStringLiteral("DATA_PROX_OCORRENCIA"), 212, 256, 110);
  AoLado(cbProxAcompanhamento, {DBEDATA_PROX_OCORRENCIA});
  FirstTabField = DBRichEdit1;
}

TF_Acompanhamento_Titulo_Receber::~TF_Acompanhamento_Titulo_Receber() {
  // The test keeps the pointer intact when it already refers to another instance.
  if (F_Acompanhamento_Titulo_Receber == this) F_Acompanhamento_Titulo_Receber = nullptr;
}

// Changes state and colour together, so a disabled date editor also looks disabled: white when on,
// button grey when off.
void TF_Acompanhamento_Titulo_Receber::LigaData(bool ligada) {
  DBEDATA_PROX_OCORRENCIA->SetEnabled(ligada);
  DBEDATA_PROX_OCORRENCIA->SetColor(ligada ? ui::clWindow : ui::clBtnFace);
}

void TF_Acompanhamento_Titulo_Receber::FormShow(ui::TObject* Sender) {
  FirstTabField = DBRichEdit1;
  TF_DetailGrid5::FormShow(Sender);
  // The order matters: the field is read only once the table is known to exist and be active.
  // Without a table, or with an empty date, the box starts unticked.
  const bool data = MainTable && MainTable->Active() && !MainTable->FieldByName(QStringLiteral("DATA_PROX_OCORRENCIA")).IsNull();
  cbProxAcompanhamento->SetChecked(data);
  // Called explicitly so that the date editor matches the box whether or not SetChecked raises
  // OnClick.
  LigaData(data);
}

// Shares LigaData with FormShow, so a click and the opening of the window set up the date editor
// in the same way.
void TF_Acompanhamento_Titulo_Receber::cbProxAcompanhamentoClick(ui::TObject*) { LigaData(cbProxAcompanhamento->Checked()); }
