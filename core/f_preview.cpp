// The preview window.
#include "core/f_preview.h"

#include <QVBoxLayout>
#include <memory>

namespace {

// Builds the report preview window and ties its toolbar, menu and page box to one report viewer.
// Execute attaches a report and shows the window modally; FormShow then resets the state, and the
// first focus on the page box renders the report. The page box and its keys drive the viewer, and
// the viewer's signals write the page number and the status text back. RegistraPreview installs a
// handler that opens such a window for a report's preview and destroys it afterwards.
ui::TSpeedButton* Botao(ui::TPanel* p, const QString& name, const QString& caption, const QString& hint, int left) {
  auto* b = new ui::TSpeedButton(p, name, caption);
  b->SetHint(hint);
  b->SetBounds(left, 4, caption.isEmpty() ? 28 : 64, 28);
  return b;
}

}  // namespace

TF_Preview::TF_Preview(ui::TComponent* AOwner) : TForm(AOwner, QStringLiteral("F_Preview")) {
  SetCaption(QStringLiteral("Visualização"));
  SetWindowState(ui::wsMaximized);
  // The form does not take the keys first: the navigation keys are handled by the page box's own
  // OnKeyDown, which is why the code keeps returning the focus to that box.
  KeyPreview = false;
  resize(900, 700);

  Panel1 = new ui::TPanel(this, QStringLiteral("Panel1"));
  Panel1->SetBounds(0, 0, 900, 36);
  B_Sair = Botao(Panel1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 4);
  B_Imprime = Botao(Panel1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), 70);
  // The page buttons are created without a caption so that Botao makes them 28 wide; at steps of
  // 30 this leaves a gap of 2. Their text is set afterwards, because a caption passed here would
  // make them 64 wide and they would overlap.
  SpeedButton3 = Botao(Panel1, QStringLiteral("SpeedButton3"), QString(), QStringLiteral("Primeira página"), 140);
  SpeedButton4 = Botao(Panel1, QStringLiteral("SpeedButton4"), QString(), QStringLiteral("Página anterior"), 170);
  SpeedButton5 = Botao(Panel1, QStringLiteral("SpeedButton5"), QString(), QStringLiteral("Próxima página"), 200);
  SpeedButton6 = Botao(Panel1, QStringLiteral("SpeedButton6"), QString(), QStringLiteral("Última página"), 230);
  SpeedButton3->setText(QStringLiteral("|<"));
  SpeedButton4->setText(QStringLiteral("<"));
  SpeedButton5->setText(QStringLiteral(">"));
  SpeedButton6->setText(QStringLiteral(">|"));
  Label1 = new ui::TLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("Paginação"));
  Label1->SetBounds(270, 10, 60, 18);
  NumEdit1 = new ui::TNumEdit(Panel1, QStringLiteral("NumEdit1"));
  NumEdit1->SetBounds(332, 6, 50, 24);
  NumEdit1->SetHint(QStringLiteral("Ir para a página ..."));
  NumEdit1->Decimals = 0;
  Label2 = new ui::TLabel(Panel1, QStringLiteral("Label2"), QStringLiteral("Zoom"));
  Label2->SetBounds(392, 10, 36, 18);
  AdrockComboBox1 = new ui::TComboBox(Panel1, QStringLiteral("AdrockComboBox1"));
  AdrockComboBox1->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  // AdrockComboBox1Change compares the first three texts literally and reads a number from the
  // others, so a changed text must be changed there too. FormShow selects index 0 together with
  // the page-width zoom, so that entry must stay first.
  AdrockComboBox1->SetItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                             QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                             QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                             QStringLiteral("150%")});
  AdrockComboBox1->SetBounds(430, 6, 150, 24);
  L_Status = new ui::TLabel(Panel1, QStringLiteral("L_Status"));
  L_Status->SetBounds(590, 10, 300, 18);

  ppViewer1 = new rpt::TReportViewer(this);
  ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
  ppViewer1->setGeometry(0, 36, 900, 664);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  // Equal minimum and maximum heights pin the toolbar at 36, so the stretch factor 1 gives the
  // viewer all the remaining height.
  Panel1->setMinimumHeight(36);
  Panel1->setMaximumHeight(36);
  lay->addWidget(Panel1);
  lay->addWidget(ppViewer1, 1);

  PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
  // The menu items click the toolbar buttons or move the focus to a toolbar field, so each action
  // is defined in one place and the menu mainly adds the shortcuts.
  Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), ui::TextToShortCut(QStringLiteral("Ctrl+P")),
                             [this](ui::TObject*) { B_Imprime->Click(); });
  IrParaPagina1 = PopupMenu1->Add(QStringLiteral("IrParaPagina1"), QStringLiteral("Ir para página ..."),
                                  ui::TextToShortCut(QStringLiteral("Ctrl+G")), [this](ui::TObject*) { NumEdit1->SetFocus(); });
  Zoom1 = PopupMenu1->Add(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), ui::TextToShortCut(QStringLiteral("Ctrl+Z")),
                          [this](ui::TObject*) { AdrockComboBox1->SetFocus(); });
  Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("Sair"), ui::TextToShortCut(QStringLiteral("Esc")),
                          [this](ui::TObject*) { B_Sair->Click(); });
  SetPopupMenu(PopupMenu1);

  B_Sair->OnClick = [this](ui::TObject*) { Close(); };
  B_Imprime->OnClick = [this](ui::TObject*) { ppViewer1->Print(); };
  SpeedButton3->OnClick = [this](ui::TObject*) { ppViewer1->FirstPage(); };
  SpeedButton4->OnClick = [this](ui::TObject*) { ppViewer1->PriorPage(); };
  SpeedButton5->OnClick = [this](ui::TObject*) { ppViewer1->NextPage(); };
  SpeedButton6->OnClick = [this](ui::TObject*) { ppViewer1->LastPage(); };
  NumEdit1->OnEnter = [this](ui::TObject* s) { NumEdit1Enter(s); };
  NumEdit1->OnExit = [this](ui::TObject* s) { NumEdit1Exit(s); };
  NumEdit1->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { NumEdit1KeyDown(s, k, sh); };
  AdrockComboBox1->OnChange = [this](ui::TObject* s) { AdrockComboBox1Change(s); };
  QObject::connect(ppViewer1, &rpt::TReportViewer::PageChanged, this,
                   [this](int page) { NumEdit1->SetText(QString::number(page)); });
  QObject::connect(ppViewer1, &rpt::TReportViewer::StatusChanged, this,
                   [this](const QString& t) { L_Status->SetCaption(t); });
}

void TF_Preview::Execute(rpt::TReport& Report) {
  // The viewer receives the address of the caller's report, so the report must outlive the modal
  // run. It has to be attached before ShowModal, because the first focus renders only when a
  // report is present.
  ppViewer1->SetReport(&Report);
  ShowModal();
}

void TF_Preview::FormShow(ui::TObject*) {
  // Cleared on each showing, so that a window shown again renders its report again.
  executed_ = false;
  AdrockComboBox1->SetItemIndex(0);
  ppViewer1->SetZoomSetting(rpt::TZoomSetting::zsPageWidth);
  // If this focus change fires OnEnter, the report is rendered there and the direct call below is
  // skipped; if the box cannot take the focus, the direct call does the rendering.
  if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
  // The page box takes the focus as the window opens; the report is rendered on that first focus.
  if (!executed_) NumEdit1Enter(NumEdit1);
}

void TF_Preview::NumEdit1Enter(ui::TObject*) {
  if (executed_) return;
  // Set before rendering, so that another focus event arriving meanwhile returns at once and later
  // returns to the box do not render again.
  executed_ = true;
  if (ppViewer1->Report()) ppViewer1->Render();
  NumEdit1->SetText(QString::number(ppViewer1->CurrentPage()));
}

// Also called for the Enter key. Text that is no whole number leaves the page as it is, and in
// either case the box is rewritten with the page the viewer is really on, so a typed "abc" turns
// back into the current number.
void TF_Preview::NumEdit1Exit(ui::TObject*) {
  bool ok = false;
  const int page = NumEdit1->Text().trimmed().toInt(&ok);
  if (ok) ppViewer1->GotoPage(page);
  NumEdit1->SetText(QString::number(ppViewer1->CurrentPage()));
}

void TF_Preview::NumEdit1KeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift) {
  rpt::TReportViewer* v = ppViewer1;
  switch (Key) {
    case ui::VK_RETURN: NumEdit1Exit(Sender); break;
    case ui::VK_PRIOR:
      // Changes page only when the viewer could not scroll any further. From the top of page 3
      // this goes to the bottom of page 2, so reading continues without a jump; on page 1 nothing
      // happens.
      if (!v->ScrollVertical(-10) && v->CurrentPage() > 1) {
        v->PriorPage();
        v->ScrollToBottom();
      }
      break;
    case ui::VK_NEXT:
      // The mirror case: at the bottom of a page it continues at the top of the next, and on the
      // last page it stays.
      if (!v->ScrollVertical(10) && v->CurrentPage() < v->PageCount()) {
        v->NextPage();
        v->ScrollToTop();
      }
      break;
    case ui::VK_HOME:
      if (Shift.ssCtrl) v->FirstPage();
      else v->ScrollToTop();
      break;
    case ui::VK_END:
      if (Shift.ssCtrl) v->LastPage();
      else v->ScrollToBottom();
      break;
    case ui::VK_UP: v->ScrollVertical(-1); break;
    case ui::VK_DOWN: v->ScrollVertical(1); break;
    case ui::VK_LEFT: v->ScrollHorizontal(-1); break;
    case ui::VK_RIGHT: v->ScrollHorizontal(1); break;
    // Other keys, such as digits, leave before Key is cleared, so the edit still receives them.
    default: return;
  }
  // A zero key marks it as handled, so the edit does not also move its caret.
  Key = 0;
}

void TF_Preview::AdrockComboBox1Change(ui::TObject*) {
  const QString z = AdrockComboBox1->Text();
  if (z == QStringLiteral("Largura da Página")) ppViewer1->SetZoomSetting(rpt::TZoomSetting::zsPageWidth);
  else if (z == QStringLiteral("Página Inteira")) ppViewer1->SetZoomSetting(rpt::TZoomSetting::zsWholePage);
  else if (z == QStringLiteral("Tamanho Normal")) ppViewer1->SetZoomSetting(rpt::TZoomSetting::zs100Percent);
  else {
    bool ok = false;
    // "75%" loses its percent sign and sets a zoom of 75; a text that gives no number leaves the
    // zoom unchanged.
    const int p = QString(z).remove(QLatin1Char('%')).toInt(&ok);
    if (ok) ppViewer1->SetZoomPercentage(p);
  }
  // Hands the focus back so that the arrows scroll the report again instead of changing the zoom
  // choice.
  if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
}

void RegistraPreview() {
  static bool registrado = false;
  if (registrado) return;
  registrado = true;
  rpt::SetPreviewHandler([](rpt::TReport& report) {
    // The window has no owner; the unique_ptr destroys it once Execute returns, after the modal
    // run.
    std::unique_ptr<TF_Preview> f(ui::Create<TF_Preview>(nullptr));
    f->Execute(report);
  });
}
