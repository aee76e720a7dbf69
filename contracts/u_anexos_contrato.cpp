// The attachment window of a contract.
#include "contracts/u_anexos_contrato.h"

#include <QFile>
#include <QFileInfo>

#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva_janelas.h"
#include "core/u_kolva_sys.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/messages.h"
#include "platform/ui/dialogs.h"

// Lets the user attach a file to a contract or change the remark on one already attached. The
// constructor binds its controls to the contract window's DS_Anexos, and FormCreate makes that
// window's Q_Anexos the table worked on. Whether that table is in dsInsert decides both what can
// be picked and how saving runs: a new row goes out through Q_Anexo with the file's bytes, an
// existing one through the base class. ArquivoEscolhido carries the picked path from
// B_BuscarArquivoClick to B_GravaClick.
TF_AnexosContrato* F_AnexosContrato = nullptr;

TF_AnexosContrato::TF_AnexosContrato(TF_Contrato_Detalhe* contrato)
    : TF_DetailGrid5(contrato, QStringLiteral("F_AnexosContrato")), Contrato(contrato) {
  SetCaption(QStringLiteral("Documentos Anexos"));
  resize(560, 260);
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  db::TDataSource* ds = contrato->DS_Anexos;
  auto* l1 = new ui::TLabel(this, QString(), QStringLiteral("Nome Arquivo"));
  l1->SetBounds(8, 48, 200, 16);
  DBEArquivo = Campo<ui::TDBEdit>(this, QStringLiteral("DBEArquivo"), ds, QStringLiteral("NOME_ARQUIVO"), 8, 66, 510);
  DBEArquivo->SetReadOnly(true);
  DBEArquivo->SetTabStop(false);
  B_BuscarArquivo = new ui::TSpeedButton(this, QStringLiteral("B_BuscarArquivo"), QStringLiteral("..."));
  B_BuscarArquivo->SetBounds(522, 66, 24, 24);
  B_BuscarArquivo->SetHint(QStringLiteral("Selecionar Arquivo"));
  auto* l2 = new ui::TLabel(this, QString(), QStringLiteral("Observação"));
  l2->SetBounds(8, 96, 200, 16);
  DBMObservacao = Campo<ui::TDBMemo>(this, QStringLiteral("DBMObservacao"), ds, QStringLiteral("OBSERVACAO"), 8, 114, 538, 130);
  DBMObservacao->MaxLength = 512;
  OpenDLG.Title = QStringLiteral("Selecionar Arquivo");
  OpenDLG.Filter = QStringLiteral("Todos os arquivos (*.*)|*.*");
  // Made with no owner, so the destructor has to delete it.
  Q_Anexo = new db::TQuery;
  Q_Anexo->SQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.ANEXOS_CONTRATO (ID_ANEXO, ID_CONTRATO, NOME_ARQUIVO, OBSERVACAO, ARQUIVO)\n"
      "VALUES (:ID_ANEXO, :ID_CONTRATO, :NOME_ARQUIVO, :OBSERVACAO, :ARQUIVO)"));
  B_BuscarArquivo->OnClick = [this](ui::TObject* s) { B_BuscarArquivoClick(s); };
  // Called last, once the controls and Q_Anexo exist; inside a constructor the virtual call
  // reaches this class's own FormCreate.
  FormCreate(this);
}

TF_AnexosContrato::~TF_AnexosContrato() {
  if (F_AnexosContrato == this) F_AnexosContrato = nullptr;
  delete Q_Anexo;
}

void TF_AnexosContrato::FormCreate(ui::TObject* Sender) {
  TF_DetailGrid5::FormCreate(Sender);
  MainTable = Contrato->Q_Anexos;
}

void TF_AnexosContrato::FormShow(ui::TObject* Sender) {
  TF_DetailGrid5::FormShow(Sender);
  // A stored file is never replaced: only a new attachment picks one.
  B_BuscarArquivo->SetEnabled(MainTable && MainTable->State() == db::TDataSetState::dsInsert);
}

void TF_AnexosContrato::B_BuscarArquivoClick(ui::TObject*) {
  // A cancelled dialog, an empty name or a path that is no regular file leaves the earlier choice
  // and the shown name as they were.
  if (!OpenDLG.Execute() || OpenDLG.FileName.isEmpty() || !QFileInfo(OpenDLG.FileName).isFile()) return;
  ArquivoEscolhido = OpenDLG.FileName;
  DBEArquivo->SetText(ArquivoEscolhido);
}

void TF_AnexosContrato::B_GravaClick(ui::TObject* Sender) {
  if (!MainTable || MainTable->State() != db::TDataSetState::dsInsert) {
    TF_DetailGrid5::B_GravaClick(Sender);   // a changed observation
    return;
  }
  // The name is stored without its folder, as every attachment window reads it (a backslash parts a
  // folder too); a file whose name leaves nothing then is no file to store.
  const QString nome = NomeBaseArquivo(ArquivoEscolhido);
  if (nome.isEmpty()) ui::Erro(QStringLiteral("Atenção! Informe o Nome Arquivo. Por favor verifique! "));
  QFile f(ArquivoEscolhido);
  if (!f.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(ArquivoEscolhido, rtl::FileErrorReason(f)));
  const QByteArray conteudo = f.readAll();
  // readAll has no failure result: a read that breaks off returns the bytes got so far, and only
  // error() tells, so without this test a cut file would be stored.
  if (f.error() != QFileDevice::NoError)
    throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(ArquivoEscolhido, rtl::FileErrorReason(f)));
  Q_Anexo->ParamByName(QStringLiteral("ID_ANEXO")).SetValue(MainTable->FieldValue(QStringLiteral("ID_ANEXO")));
  Q_Anexo->ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(MainTable->FieldValue(QStringLiteral("ID_CONTRATO")));
  Q_Anexo->ParamByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(nome);
  Q_Anexo->ParamByName(QStringLiteral("OBSERVACAO")).SetAsString(DBMObservacao->Text());
  Q_Anexo->ParamByName(QStringLiteral("ARQUIVO")).SetAsBlob(conteudo);
  // The new row stays in the cache until the file is stored, so that a failed store can be retried.
  try {
    Q_Anexo->ExecSQL();
  } catch (const rtl::EAbort&) {
    // Passed on unchanged, ahead of the general handler, so that an abort does not turn into an
    // error message.
    throw;
  } catch (const rtl::Exception& e) {
    throw rtl::Exception(QStringLiteral("O anexo não foi gravado: %1").arg(e.message()));
  }
  // The insert statement has already written the row, so the cached copy is dropped; posted as
  // well, it would send the same ID_ANEXO a second time.
  MainTable->Cancel();
  Close();
}
