#pragma once
// The attachment windows of a title payable: the entry of one attachment TF_Titulo_Pagar_Detalhe_Anexos
// (on the editor's Q_TituloPagarAnexos) and the read-only list of the attachments of an entry invoice
// and of its titles TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada. An attachment is opened by writing
// its bytes to a new file of the user's private temporary folder and asking the shell to open it.
#include <QByteArray>
#include <QString>

#include "core/c_detailgrid.h"
#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"

class TF_Titulo_Pagar_Detalhe;

// Writes the attachment under its stored name (only the base name counts; a name without one is
// refused) as a new file of the private temporary folder, opens it with the shell's "open" and
// returns its path.
QString AbreArquivoAnexo(const QString& nomeArquivo, const QByteArray& conteudo);

class TF_Titulo_Pagar_Detalhe_Anexos : public TF_DetailGrid5 {
 public:
  TF_Titulo_Pagar_Detalhe_Anexos(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* editor);
  ~TF_Titulo_Pagar_Detalhe_Anexos() override;

  TF_Titulo_Pagar_Detalhe* Editor = nullptr;
  QString arquivoAnexado;   // the full path of the file chosen here; empty while none was

  ui::TDBEdit* edtArquivo = nullptr;     // NOME_ARQUIVO
  ui::TSpeedButton* B_Anexo = nullptr;
  ui::TDBEdit* edtDescricao = nullptr;   // DESCRICAO
  ui::TOpenDialog OpenDialogAnexo;

  void FormShow(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_AnexoClick(ui::TObject* Sender);
};

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public TF_Single_Form {
 public:
  explicit TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(ui::TComponent* AOwner);
  ~TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada() override;

  db::TQuery* Q_NotaEntradaAnexos = nullptr;
  db::TDataSource* DS_NotaEntradaAnexos = nullptr;
  ui::TDBGrid* cxGridAnexosDBTV = nullptr;

  // A click on a file name: the attachment of the invoice (TIPO "N") or of the title, opened.
  void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject* Sender);
};

extern TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos;
extern TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada* F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada;
