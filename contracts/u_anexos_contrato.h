#pragma once
// TF_AnexosContrato "Documentos Anexos": picks the file of a new contract attachment and edits the
// observation of any. It works on the contract window's Q_Anexos; a new file is stored by its own insert
// statement (the file's bytes as a large object), a changed observation through the base save cycle.
#include <QString>

#include "core/c_detailgrid.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

class TF_Contrato_Detalhe;

class TF_AnexosContrato : public TF_DetailGrid5 {
 public:
  TF_AnexosContrato(TF_Contrato_Detalhe* contrato);
  ~TF_AnexosContrato() override;

  TF_Contrato_Detalhe* Contrato = nullptr;
  ui::TDBEdit* DBEArquivo = nullptr;          // NOME_ARQUIVO (read-only)
  ui::TSpeedButton* B_BuscarArquivo = nullptr;
  ui::TDBMemo* DBMObservacao = nullptr;       // OBSERVACAO, 512 characters
  ui::TOpenDialog OpenDLG;
  db::TQuery* Q_Anexo = nullptr;              // the insert of a new attachment

  // The file chosen in the dialog (its full path); empty until one is chosen.
  QString ArquivoEscolhido;

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void B_BuscarArquivoClick(ui::TObject* Sender);
  void B_GravaClick(ui::TObject* Sender) override;
};

extern TF_AnexosContrato* F_AnexosContrato;
