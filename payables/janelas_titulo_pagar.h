#pragma once
// The windows that the title payable editor opens on one of its cached rows: the payment-modality
// window (on Q_Titulo_Modalidade) and the cost window (on Q_Custo_Titulo_Pagar). The editor knows
// them only through this interface; each window registers a maker once at start-up, and the editor
// makes one of its own: the cost window when it is created, the modality window the first time
// anything needs it (none registered: the editor's buttons for it stay disabled).
//
//   RegistraJanelaModalidade([](TF_Titulo_Pagar_Detalhe& e) { return std::make_unique<MinhaJanela>(e); });
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/query.h"
#include "platform/rtl/variant.h"

class TF_Titulo_Pagar_Detalhe;

class IJanelaDetalheTitulo {
 public:
  virtual ~IJanelaDetalheTitulo() = default;
  // The detail protocol on the editor's dataset (new row, edit the current row, delete it).
  virtual void NovoRegistro(db::TQuery* MTable) = 0;
  virtual void AlteraRegistro(db::TQuery* MTable) = 0;
  virtual void ExcluiRegistro(db::TQuery* MTable) = 0;
  // Merchandise-return mode: the row is already inserted or in editing; show the window modally.
  virtual void MostraModal() = 0;

  // What the modality row's checks before post ask of the modality window (a cost window keeps the
  // defaults): copy the slip fields of its field grid into the row (every field when todos), the
  // layout of the paying bank ("CNAB 240"), and the focus on its value edit or its modality box.
  virtual void SetaValorCampoBoleto(bool todos) { (void)todos; }
  virtual QString LeiautePagfor() const { return {}; }
  virtual void FocaValor() {}
  virtual void FocaModalidade() {}

  // What the cost line's checks ask of the cost window (a modality window keeps the defaults): its
  // account data of a commitment (refreshed by verifica_conta_contabil: the number of cost objects of
  // the account, whether it has cost centres, its key), its own unified-chart setting, and its
  // "A Distribuir" text.
  virtual void verifica_conta_contabil(const rtl::Variant& empenho) { (void)empenho; }
  virtual int possui_objeto_custo() const { return 0; }
  virtual int possui_centro_custo() const { return 0; }
  virtual rtl::Variant codigo_conta_contabil() const { return {}; }
  virtual int plano_contas_unificado() const { return 0; }
  // What is left to distribute, in the title's currency format.
  virtual void MostraADistribuir(double valor, const QString& formato) {
    (void)valor;
    (void)formato;
  }
};

using FabricaJanelaDetalhe = std::function<std::unique_ptr<IJanelaDetalheTitulo>(TF_Titulo_Pagar_Detalhe&)>;

void RegistraJanelaModalidade(FabricaJanelaDetalhe fabrica);
void RegistraJanelaCusto(FabricaJanelaDetalhe fabrica);
const FabricaJanelaDetalhe& FabricaJanelaModalidade();
const FabricaJanelaDetalhe& FabricaJanelaCusto();
