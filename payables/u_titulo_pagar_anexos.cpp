// The attachment windows of a title payable.
#include "payables/u_titulo_pagar_anexos.h"

#include <QFile>
#include <QFileInfo>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/messages.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"

// Handles files attached to titles payable: one window adds an attachment to a title, the other
// lists what belongs to an entry invoice and its titles. Picking a file only notes its path in
// arquivoAnexado and puts its base name in the dataset row; the bytes are read from disk and
// written when OnCommit runs during the save. The list query carries no bytes, so a click on a
// file name fetches that one attachment and passes it to AbreArquivoAnexo, which writes a
// temporary copy and opens it.
TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos = nullptr;
TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada* F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada = nullptr;

// The copy must be on disk before the shell is asked to open it. The result is the path of that
// copy, not the stored name.
QString AbreArquivoAnexo(const QString& nomeArquivo, const QByteArray& conteudo) {
  // The stored name comes from the database: its base name in the private folder, replacing an
  // earlier copy of the same name.
  const QString caminho = GravaAnexoTemporario(nomeArquivo, conteudo);
  ui::ShellExecute(QStringLiteral("open"), caminho);
  return caminho;
}

// ---- Attachment entry ----

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* editor)
    : TF_DetailGrid5(AOwner, QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos")), Editor(editor) {
  SetCaption(QStringLiteral("Título Pagar Detalhe Anexos"));
  resize(560, 200);
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  // The data source belongs to the editor, so both controls here work on the editor's current
  // attachment row.
  db::TDataSource* ds = editor->DS_TituloPagarAnexos;
  auto* l1 = new ui::TLabel(this, QString(), QStringLiteral("Arquivo"));
  l1->SetBounds(8, 52, 100, 16);
  edtArquivo = Campo<ui::TDBEdit>(this, QStringLiteral("edtArquivo"), ds, QStringLiteral("NOME_ARQUIVO"), 8, 68, 480);
  // The name can't be typed, because it has to go with the path held in arquivoAnexado;
  // B_AnexoClick sets the two together.
  edtArquivo->SetReadOnly(true);
  edtArquivo->SetColor(ui::clMenu);
  B_Anexo = new ui::TSpeedButton(this, QStringLiteral("B_Anexo"), QStringLiteral("..."));
  B_Anexo->SetBounds(492, 68, 24, 24);
  edtArquivo->SetLookupButton(B_Anexo);
  B_Anexo->OnClick = [this](ui::TObject* s) { B_AnexoClick(s); };
  auto* l2 = new ui::TLabel(this, QString(), QStringLiteral("Descrição"));
  l2->SetBounds(8, 100, 100, 16);
  edtDescricao = Campo<ui::TDBEdit>(this, QStringLiteral("edtDescricao"), ds, QStringLiteral("DESCRICAO"), 8, 116, 508);
  edtDescricao->SetMaxLength(250);
  OpenDialogAnexo.Filter = QStringLiteral("*.*");
  FirstTabField = edtArquivo;
  // The file's bytes go in with the row, inside the same save transaction.
  OnCommit = [this](bool exclusao) {
    // An empty path means no file was picked since the last save, for example when only the
    // description changed; the stored bytes then stay as they are.
    if (exclusao || arquivoAnexado.isEmpty()) return;
    QFile arquivo(arquivoAnexado);
    if (!arquivo.open(QIODevice::ReadOnly))
      throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(arquivoAnexado, rtl::FileErrorReason(arquivo)));
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR_ANEXOS\n"
                                 "   SET ARQUIVO = :ARQUIVO\n"
                                 "WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS"));
    q.ParamByName(QStringLiteral("ARQUIVO")).SetAsBlob(arquivo.readAll());
    // The key is taken from the dataset's current row, so the cursor must still be on the row
    // being saved. A new row must already be in the table, since this is an UPDATE.
    q.ParamByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS"))
        .SetValue(Editor->Q_TituloPagarAnexos->FieldValue(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")));
    q.ExecSQL();
    // Cleared only once the UPDATE has run: after an error the path remains for another try, and
    // after success the next row saved doesn't receive the same file.
    arquivoAnexado.clear();
  };
}

TF_Titulo_Pagar_Detalhe_Anexos::~TF_Titulo_Pagar_Detalhe_Anexos() {
  BeforeDestruction();
  // The global pointer may name another instance of this window, which must stay reachable.
  if (F_Titulo_Pagar_Detalhe_Anexos == this) F_Titulo_Pagar_Detalhe_Anexos = nullptr;
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormShow(ui::TObject* Sender) {
  // A file picked earlier but never saved would otherwise be written into the next row saved.
  arquivoAnexado.clear();
  FirstTabField = edtArquivo;
  TF_DetailGrid5::FormShow(Sender);
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClick(ui::TObject* Sender) {
  if (edtArquivo->CanFocus()) edtArquivo->SetFocus();
  TF_DetailGrid5::B_NovoClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick(ui::TObject*) {
  // Cancelling the dialog leaves the row and any path picked before unchanged.
  if (!OpenDialogAnexo.Execute()) return;
  arquivoAnexado = OpenDialogAnexo.FileName;
  if (edtDescricao->CanFocus()) edtDescricao->SetFocus();
  db::TDataSet& anexos = *Editor->Q_TituloPagarAnexos;
  // A row already being inserted or edited keeps its state; one only being browsed must enter edit
  // mode before its field can be assigned.
  if (!Editando(anexos)) anexos.Edit();
  // The name without its folder, as every attachment window reads it (a backslash parts a folder too).
  anexos.FieldByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(NomeBaseArquivo(arquivoAnexado));
}

// ---- Attachments of an entry invoice ----

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(ui::TComponent* AOwner)
    : TF_Single_Form(AOwner, QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada")) {
  SetCaption(QStringLiteral("Titulo Pagar Detalhe Anexos Nota Entrada"));
  resize(700, 360);
  B_Sair->SetBounds(0, 0, 80, 40);
  Q_NotaEntradaAnexos = Make<db::TQuery>();
  Q_NotaEntradaAnexos->Name = QStringLiteral("Q_NotaEntradaAnexos");
  // A title counts for the invoice through VENCIMENTOS_NOTA, through a settlement in ACERTO, or
  // through its own invoice number if neither of the first two knows it. So a title numbered for
  // invoice 10 but found only in VENCIMENTOS_NOTA under 12 is listed for 12, not 10. The invoice's
  // own attachments sort first, as 'N' precedes 'T', then by id. The parameter must be set before
  // opening.
  Q_NotaEntradaAnexos->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ 'N' TIPO, 'Nota Entrada' ORIGEM, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO, A.DESCRICAO, A.NOME_ARQUIVO\n"
      "  FROM KOLVA_MAT.NOTA_ENTRADA_ANEXOS A\n"
      " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
      "UNION ALL\n"
      "SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, A.ID_TITULO_PAGAR_ANEXOS ID_ANEXO, A.DESCRICAO, A.NOME_ARQUIVO\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS A, KOLVA_FIN.TITULO_PAGAR T\n"
      " WHERE T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR\n"
      "   AND T.SEQUENCIAL_TITULO_PAGAR IN (\n"
      "       SELECT T1.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR T1\n"
      "        WHERE T1.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
      "          AND NOT EXISTS (SELECT 1 FROM KOLVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T1.SEQUENCIAL_TITULO_PAGAR)\n"
      "          AND NOT EXISTS (SELECT 1 FROM KOLVA_PEC.ACERTO_FORMA_PAGAMENTO F WHERE F.SEQUENCIAL_TITULO_PAGAR = T1.SEQUENCIAL_TITULO_PAGAR)\n"
      "       UNION\n"
      "       SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_MAT.VENCIMENTOS_NOTA V\n"
      "        WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
      "       UNION\n"
      "       SELECT F.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_PEC.ACERTO AC, KOLVA_PEC.ACERTO_NOTA_FISCAL AN, KOLVA_PEC.ACERTO_FORMA_PAGAMENTO F\n"
      "        WHERE AN.ID_ACERTO = AC.ID_ACERTO AND F.ID_ACERTO = AC.ID_ACERTO\n"
      "          AND AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
      " ORDER BY 1, 3"));
  Q_NotaEntradaAnexos->ReadOnly = true;
  DS_NotaEntradaAnexos = Make<db::TDataSource>(Q_NotaEntradaAnexos);
  cxGridAnexosDBTV = new ui::TDBGrid(this, QStringLiteral("cxGridAnexosDBTV"));
  cxGridAnexosDBTV->SetBounds(0, 44, 700, 310);
  cxGridAnexosDBTV->SetReadOnly(true);
  cxGridAnexosDBTV->Columns().Add(QStringLiteral("ORIGEM"), QStringLiteral("Origem"), 160);
  cxGridAnexosDBTV->Columns().Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300);
  cxGridAnexosDBTV->Columns().Add(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), 220)->Hyperlink = true;
  cxGridAnexosDBTV->SetDataSource(DS_NotaEntradaAnexos);
  // The column argument can be ignored because NOME_ARQUIVO is the only link column.
  cxGridAnexosDBTV->OnHyperlinkClick = [this](ui::TColumn*) { cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(cxGridAnexosDBTV); };
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(cxGridAnexosDBTV);
}

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::~TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada() {
  BeforeDestruction();
  if (F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada == this) F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada = nullptr;
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject*) {
  if (!Q_NotaEntradaAnexos->Active() || Q_NotaEntradaAnexos->IsEmpty()) return;
  db::TQuery q;
  // Ids come from two tables and may coincide, so TIPO decides where to look: id 7 with 'T' is
  // read from TITULO_PAGAR_ANEXOS.
  if (Q_NotaEntradaAnexos->FieldByName(QStringLiteral("TIPO")).AsString() == QLatin1String("N"))
    q.SQL.SetText(QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM KOLVA_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_ANEXO"));
  else
    q.SQL.SetText(QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_ANEXO"));
  q.ParamByName(QStringLiteral("ID_ANEXO")).SetValue(Q_NotaEntradaAnexos->FieldValue(QStringLiteral("ID_ANEXO")));
  q.Open();
  // The attachment may have been deleted after the list was opened.
  if (q.IsEmpty()) throw rtl::Exception(QStringLiteral("O anexo não existe mais."));
  // Fields are read by position, so both SELECTs must keep the name first and the bytes second.
  AbreArquivoAnexo(q.Fields(0).AsString(), q.Fields(1).Value().toBlob());
}
