#pragma once
// The occurrence windows of a title payable: the entry of one occurrence TF_Titulo_Pagar_Detalhe_Ocorrencia
// (on the editor's Q_HistoricoOcorrencia), the read-only note of an occurrence TF_Titulo_Pagar_Ocorrencia
// and the titles of the title's entry invoice TF_Titulo_Pagar_Vencimentos_Notas_Entrada.
#include <QString>

#include "core/c_detailgrid.h"
#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public TF_DetailGrid2 {
 public:
  TF_Titulo_Pagar_Detalhe_Ocorrencia(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* editor);
  ~TF_Titulo_Pagar_Detalhe_Ocorrencia() override;

  TF_Titulo_Pagar_Detalhe* Editor = nullptr;

  ui::TDBDateEdit* AdrockDBDateTimeEdit1 = nullptr;   // DATA
  ui::TDBEdit* DBEdit1 = nullptr;                     // ID_OCORRENCIA_PAGAR
  ui::TSpeedButton* b_ocorrencia = nullptr;
  ui::TDBText* DBText3 = nullptr;                     // DESCRICAO_OCORRENCIA
  ui::TDBMemo* DBMemo1 = nullptr;                     // OBSERVACAO
  ui::TMaskEdit* AdrockMaskEdit1 = nullptr;           // the complement, copied into the row

  void FormShow(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void b_ocorrenciaClick(ui::TObject* Sender);
  void DBEdit1Exit(ui::TObject* Sender);
  void AdrockMaskEdit1Change(ui::TObject* Sender);
};

class TF_Titulo_Pagar_Ocorrencia : public TF_Single_Form5 {
 public:
  explicit TF_Titulo_Pagar_Ocorrencia(ui::TComponent* AOwner);
  ~TF_Titulo_Pagar_Ocorrencia() override;
  ui::TMemo* mObservacao = nullptr;
};

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public TF_Single_Form5 {
 public:
  explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(ui::TComponent* AOwner);
  ~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() override;

  double pb_Sequencial_Nota_Entrada = 0;
  db::TQuery* Q_VencimentosNotaEntrada = nullptr;
  db::TDataSource* DS_VencimentosNotaEntrada = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;

  void FormShow(ui::TObject* Sender) override;
};

extern TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia;
extern TF_Titulo_Pagar_Ocorrencia* F_Titulo_Pagar_Ocorrencia;
extern TF_Titulo_Pagar_Vencimentos_Notas_Entrada* F_Titulo_Pagar_Vencimentos_Notas_Entrada;
