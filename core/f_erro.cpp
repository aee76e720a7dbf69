// The error window and the exception handler.
#include "core/f_erro.h"

#include <QColor>
#include <QPixmap>
#include <QStyle>

#include "core/f_processar_inconsistencia.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Shows an exception to the user. Translate is the entry: it drops EAbort, sends a message
// containing CTB_ONLINE to the window that lists inconsistencies, and passes others to
// MostraMensagem, which asks the database for a readable text and displays it. The raw message is
// kept apart in sMensagemTecnica for the copy command. A failure while reporting falls back to a
// plain message box.
TF_Erro* F_Erro = nullptr;

// An rtl::Exception hands over its message as a QString; the what() of other exceptions is read as
// UTF-8.
QString MensagemDaExcecao(const std::exception& E) {
  if (auto* re = dynamic_cast<const rtl::Exception*>(&E)) return re->message();
  return QString::fromUtf8(E.what());
}

namespace {

void ExecutaBloco(const QString& sql) {
  db::TQuery q;
  q.DatabaseName = QStringLiteral("Data_Base");
  q.SQL.SetText(sql);
  q.ExecSQL();
}

}  // namespace

TF_Erro::TF_Erro(ui::TComponent* AOwner, const QString& name) : TForm(AOwner, name) {
  SetBorderStyle(ui::bsNone);
  Position = ui::poScreenCenter;
  SetColor(ui::clWhite);
  SetCaption(QStringLiteral("Mensagem"));
  resize(440, 200);
  // The two pictures: the error sign beside the message and the coloured strip along the top edge.
  Image1 = new ui::TImage(this, QStringLiteral("Image1"));
  Image1->SetBounds(12, 12, 48, 48);
  Image1->Stretch = true;
  Image1->SetPicture(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
  Image2 = new ui::TImage(this, QStringLiteral("Image2"));
  Image2->SetBounds(0, 0, 440, 6);
  Image2->Stretch = true;
  QPixmap faixa(440, 6);
  faixa.fill(QColor(0xC0, 0x20, 0x20));
  Image2->SetPicture(faixa);
  Memo1 = new ui::TMemo(this, QStringLiteral("Memo1"));
  Memo1->SetBounds(72, 12, 356, 140);
  Memo1->SetReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  SpeedButton1 = new ui::TSpeedButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
  SpeedButton1->SetBounds(180, 162, 80, 28);
  SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
  PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
  Copiarinformaestcnicas1 = PopupMenu1->Add(QStringLiteral("Copiarinformaestcnicas1"), QStringLiteral("Copiar informações técnicas"),
                                            0, [this](ui::TObject* s) { Copiarinformaestcnicas1Click(s); });
  Fechar1 = PopupMenu1->Add(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), ui::TextToShortCut(QStringLiteral("Enter")),
                            [this](ui::TObject* s) { SpeedButton1Click(s); });
  SetPopupMenu(PopupMenu1);
  Memo1->SetPopupMenu(PopupMenu1);
}

void TF_Erro::SpeedButton1Click(ui::TObject*) { SetModalResult(ui::mrOk); }

// Copies the shown text and the raw one together, since the first may be a translation that hides
// the original wording.
void TF_Erro::Copiarinformaestcnicas1Click(ui::TObject*) {
  QStringList linhas;
  linhas << QStringLiteral("****** Mensagem Exibida ******") << Memo1->Text() << QString()
         << QStringLiteral("****** Mensagem Técnica ******") << sMensagemTecnica;
  ui::Clipboard().SetAsText(linhas.join(QStringLiteral("\r\n")));
}

// Returns after the user closes the window, except when it is already open: then the earlier
// call's ShowModal goes on waiting and this one returns at once.
void TF_Erro::MostraMensagem(const QString& mensagem) {
  sMensagemTecnica = mensagem;
  QString texto;
  try {
    db::TQuery q;
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL.Add(QStringLiteral("select kolva.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    // Bound as a parameter, so quotes in the message cannot break the statement.
    q.ParamByName(QStringLiteral("1")).SetAsString(mensagem);
    q.Open();
    texto = q.FieldByName(QStringLiteral("mensagem")).AsString();
  } catch (...) {
    // No translation to be had (the connection may be gone): the raw message is shown.
    texto = mensagem;
  }
  Memo1->SetText(texto);
  if (Visible()) return;   // already open for an earlier error: it now shows this one
  ShowModal();
}

// The order matters: grava_inconsistencia writes the rows, the window reads and shows them, and
// they are cleared only after it is released. The clearing is tried on both ways out, so that one
// error's rows do not turn up with the next.
void TF_Erro::TrataContabilizacao() {
  const QString limpa = QStringLiteral(
      "BEGIN\n"
      "  KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
      "  DELETE FROM KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO;\n"
      "END;");
  try {
    ExecutaBloco(QStringLiteral("BEGIN\n  KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;\nEND;"));
    F_ProcessarContabilizacaoInconsistencia = ui::Create<TF_ProcessarContabilizacaoInconsistencia>(&ui::Application());
    F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->Close();
    // Closed first so that Open reads the rows just written, even if the form came up with its
    // query already open.
    F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->Open();
    if (!F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->IsEmpty())
      F_ProcessarContabilizacaoInconsistencia->ShowModal();
  } catch (...) {
    ui::FreeAndNil(F_ProcessarContabilizacaoInconsistencia);
    // An error from the clearing is swallowed so that the throw below passes on the first one,
    // which tells what went wrong.
    try {
      ExecutaBloco(limpa);
    } catch (...) {
    }
    throw;
  }
  ui::FreeAndNil(F_ProcessarContabilizacaoInconsistencia);
  ExecutaBloco(limpa);
}

// Errors are caught in layers: one from the inconsistency list is shown in the window in place of
// the original, one from the window itself goes to the message box, and one from the box is
// dropped.
void TF_Erro::Translate(ui::TObject*, const std::exception& E) {
  if (dynamic_cast<const rtl::EAbort*>(&E)) return;
  const QString mensagem = MensagemDaExcecao(E);
  try {
    if (!mensagem.contains(QStringLiteral("CTB_ONLINE"))) {
      MostraMensagem(mensagem);
      return;
    }
    try {
      TrataContabilizacao();
    } catch (const std::exception& falha) {
      // The list could not be offered (the rows are cleared all the same): its error is the one shown.
      MostraMensagem(MensagemDaExcecao(falha));
    }
  } catch (const std::exception& e) {
    // Nothing leaves the exception handler: the plain error box is the last resort.
    try {
      // Shows the original message and, below it, the failure that kept it from the window.
      ui::MessageDlg(mensagem + QStringLiteral("\r\n") + MensagemDaExcecao(e), ui::mtError, ui::mbOK);
    } catch (...) {
    }
  } catch (...) {
  }
}
