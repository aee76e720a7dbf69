// The minimal contract list.
#include "core/placeholder_contrato.h"

#include <QVBoxLayout>

#include "platform/ui/application.h"

TF_Contrato* F_Contrato = nullptr;

TF_Contrato::TF_Contrato(ui::TComponent* AOwner) : TForm(AOwner, QStringLiteral("F_Contrato")) {
  SetCaption(QStringLiteral("Contratos"));
  Position = ui::poScreenCenter;
  resize(480, 160);
  auto* layout = new QVBoxLayout(this);
  L_Aviso = new ui::TLabel(this, QStringLiteral("L_Aviso"), QStringLiteral("Lista de contratos"));
  B_Sair = new ui::TSpeedButton(this, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  layout->addWidget(L_Aviso);
  layout->addStretch();
  layout->addWidget(B_Sair, 0, Qt::AlignRight);
}

TF_Contrato::~TF_Contrato() {
  // Clears the global only when it refers to this instance, so destroying another one does not
  // lose the window in use.
  if (F_Contrato == this) F_Contrato = nullptr;
}

// Asks for the form to be freed when it closes, so the destructor runs and F_Contrato does not
// keep pointing at a closed window.
void TF_Contrato::FormClose(ui::TObject*, ui::TCloseAction& Action) { Action = ui::caFree; }

void TF_Contrato::B_SairClick(ui::TObject*) { Close(); }

// The maker the bridge falls back on when no contract list was registered.
ui::TForm* CriaListaContratoProvisoria() {
  // The new form is delivered through the global, which has to be set before it is returned.
  ui::Application().CreateForm(F_Contrato);
  return F_Contrato;
}
