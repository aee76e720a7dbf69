// The export dialog.
#include "core/f_relatorio_exportar.h"

#include "core/c_print_form5.h"
#include "platform/ui/dialogs.h"

TF_RelatorioExportar::TF_RelatorioExportar(ui::TComponent* AOwner)
    : TF_Consult_Form5(AOwner, QStringLiteral("F_RelatorioExportar")) {
  SetCaption(QStringLiteral("Exportar"));
  resize(420, 160);
  // The inherited search button serves as the save button here, which is why the export itself
  // sits in B_LocalizaClick.
  B_Localiza->SetCaption(QStringLiteral("&Salvar"));
  B_Localiza->SetHint(QStringLiteral("Salvar"));
  b_detalhe->SetVisible(false);
  b_imprime->SetVisible(false);
  b_grafico->SetVisible(false);
  B_Localiza->SetBounds(2, 2, 70, 36);
  B_Sair->SetBounds(74, 2, 70, 36);
  Label1 = new ui::TLabel(this, QStringLiteral("Label1"), QStringLiteral("Caminho"));
  Label1->SetBounds(8, 56, 60, 16);
  caminho = new ui::TEdit(this, QStringLiteral("caminho"));
  caminho->SetBounds(8, 74, 370, 22);
  Label1->SetFocusControl(caminho);
  b_arquivo = new ui::TSpeedButton(this, QStringLiteral("b_arquivo"), QStringLiteral("..."));
  b_arquivo->SetBounds(382, 74, 24, 22);
  b_arquivo->OnClick = [this](ui::TObject* s) { b_arquivoClick(s); };
  SaveDialog1.DefaultExt = QStringLiteral("xlsx");
  Label2 = new ui::TLabel(this, QStringLiteral("Label2"), QStringLiteral("Formato"));
  Label2->SetBounds(8, 102, 60, 16);
  cxComboFormaExportar = new ui::TComboBox(this, QStringLiteral("cxComboFormaExportar"));
  cxComboFormaExportar->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  cxComboFormaExportar->SetItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
  cxComboFormaExportar->SetBounds(8, 120, 140, 22);
}

TF_RelatorioExportar::~TF_RelatorioExportar() { delete exportador_; }

void TF_RelatorioExportar::FormCreate(ui::TObject* Sender) {
  TF_Consult_Form5::FormCreate(Sender);
  // The print base is created with nullptr and released by this class's destructor. Until
  // FormCreate has run the pointer is null, and deleting it then does nothing.
  exportador_ = ui::Create<TF_Print_Form5>(nullptr);
}

// Selects "Excel" at each showing. The list is a pure drop-down, so without this no format would
// be chosen at first.
void TF_RelatorioExportar::FormShow(ui::TObject*) { cxComboFormaExportar->SetItemIndex(0); }

void TF_RelatorioExportar::b_arquivoClick(ui::TObject*) {
  // Cancelling the save dialog leaves a path already typed untouched.
  if (SaveDialog1.Execute()) caminho->SetText(SaveDialog1.FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(ui::TObject* Sender) {
  TF_Consult_Form5::B_LocalizaClick(Sender);
  if (caminho->Text().isEmpty()) {
    ui::MessageDlg(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                   ui::mtInformation, ui::mbOK);
    caminho->SetFocus();
    return;
  }
  // The format is recognised by the item's text, so the literal must match the one given to
  // SetItems; other text takes the Excel branch. The PDF branch extends the path, so "/tmp/lista"
  // becomes "/tmp/lista.pdf", while Excel gets it as typed. A null report or query exports
  // nothing, so the caller sets them beforehand.
  if (cxComboFormaExportar->Text() == QLatin1String("PDF")) {
    if (ppRelatorio) exportador_->exportar_pdf(*ppRelatorio, caminho->Text() + QStringLiteral(".pdf"));
  } else if (Q_Registro) {
    exportador_->exportar_excel2(*Q_Registro, caminho->Text());
  }
}
