#pragma once
// The new-title window TF_Recebimento_Titulo_Conversao_Detalhe ("Detalhes Recebimento") of a
// conversion into promissory notes: one new title of the conversion window's Q_Titulo_Destino. Saving
// writes it into the conversion's transaction; the conversion commits it or takes it back.
#include <QString>

#include "core/c_detailgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

class TF_Recebimento_Titulo_Conversao_Detalhe : public TF_DetailGrid2 {
 public:
  explicit TF_Recebimento_Titulo_Conversao_Detalhe(ui::TComponent* AOwner);
  ~TF_Recebimento_Titulo_Conversao_Detalhe() override;

  int plano_contas_unificado = 0;

  ui::TDBEdit* DBEdit_Local = nullptr;       // CODIGO_EMPRESA_LOCAL
  ui::TDBEdit* DBEdit_Empresa = nullptr;     // CODIGO_EMPRESA
  ui::TLabel* Label_Empresa = nullptr;
  ui::TDBText* DBText_Chave = nullptr;
  ui::TDBEdit* DBEdit_Numero = nullptr;      // NUMERO_TITULO
  ui::TDBText* DBText_Cliente = nullptr;     // CODIGO_CLIENTE
  ui::TLabel* Label_Cliente = nullptr;
  ui::TLabel* Label_Empenho = nullptr;       // "Empenho" / "Conta Contábil"
  ui::TDBEdit* DBEdit_Empenho = nullptr;     // CODIGO_EMPENHO
  ui::TDBEdit* DBEdit_Banco = nullptr;       // CODIGO_BANCO
  ui::TLabel* Label_Banco = nullptr;
  ui::TDBEdit* DBEdit_Especie = nullptr;     // CODIGO_ESPECIE
  ui::TDBEdit* DBEdit_Agente = nullptr;      // CODIGO_REPRESENTANTE
  ui::TDBEdit* DBEdit_EspecieCobranca = nullptr;   // ID_ESPECIE_COBRANCA
  ui::TDBDateEdit* DBEdit_Emissao = nullptr;
  ui::TDBDateEdit* DBEdit_VencimentoOriginal = nullptr;
  ui::TDBDateEdit* DBEdit_Vencimento = nullptr;
  ui::TDBEdit* DBEdit_Valor = nullptr;
  ui::TDBEdit* DBEdit_Multa = nullptr;
  ui::TDBEdit* DBEdit_Mora = nullptr;
  ui::TDBEdit* DBEdit_Desconto = nullptr;
  ui::TDBDateEdit* DBEdit_DataDesconto = nullptr;
  ui::TDBEdit* DBEdit_Moeda = nullptr;       // CODIGO_INDICE
  ui::TDBEdit* DBEdit_Despesas = nullptr;
  ui::TDBEdit* DBEdit_NumeroBanco = nullptr; // NUMERO_TITULO_BANCO
  ui::TDBMemo* DBMemo_Observacao = nullptr;
  ui::TDBRadioGroup* DBRadioGroup_Origem = nullptr;

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void Grava() override;
  // The description shown for a field after it was typed or chosen.
  void CampoExit(const QString& campo);
  // The field's picker (F3 or its button).
  void CampoPesquisa(const QString& campo);
  void VencimentoOriginalExit(ui::TObject* Sender);
  void DescontoEnter(ui::TObject* Sender);
  void DataDescontoEnter(ui::TObject* Sender);
};

extern TF_Recebimento_Titulo_Conversao_Detalhe* F_Recebimento_Titulo_Conversao_Detalhe;
