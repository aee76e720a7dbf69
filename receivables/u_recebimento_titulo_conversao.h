#pragma once
// The conversion into promissory notes TF_Recebimento_Titulo_Conversao ("Detalhes Recebimento"): the
// work rows of the current settlement (kind letter "V", titles of one client) are replaced by new
// titles of species "NPR" whose values add up to the gross total of the settled titles. The
// confirmation records a conversion (KOLVA_FIN.CONVERSAO_TITULO_RECEBER) with one item per origin
// title and one per new title (KOLVA_FIN.ITEM_CONVERSAO_RECEBER); the database settles the origin
// titles. Each new title prints as a promissory note ("Im&prime").
//
// The new titles, the conversion and its items are one transaction, started when the window shows
// and committed by the confirmation alone; leaving in any other way rolls it back, and new titles
// that reached the database by another commit are deleted again.
//
// The settlement window checks the client, then:
//   F_Recebimento_Titulo_Conversao->Q_Titulo_Destino->Open(); F_Recebimento_Titulo_Conversao->ShowModal();
#include <QList>
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

class TF_Recebimento_Titulo_Conversao : public TFilter {
 public:
  explicit TF_Recebimento_Titulo_Conversao(ui::TComponent* AOwner);
  ~TF_Recebimento_Titulo_Conversao() override;

  db::TQuery* Q_Total = nullptr;            // the gross total of the work rows
  db::TQuery* Q_Titulo_Destino = nullptr;   // the new titles
  db::TUpdateSQL* Upd_Titulo_Destino = nullptr;
  db::TDataSource* DS_Titulo_Destino = nullptr;
  ui::TLabel* Label_Cliente = nullptr;      // code " - " name
  ui::TDBGrid* DBGrid1 = nullptr;           // "Origem"
  ui::TSpeedButton* b_exclui_origem = nullptr;   // "E&xclui"
  ui::TLabel* lbTotal = nullptr;
  ui::TDBGrid* DBGrid2 = nullptr;           // "Destino"
  ui::TSpeedButton* b_adiciona = nullptr;   // "&Adiciona"
  ui::TSpeedButton* b_modifica = nullptr;   // "&Modifica"
  ui::TSpeedButton* b_exclui = nullptr;     // "&Exclui"
  ui::TSpeedButton* b_imprime = nullptr;    // "Im&prime"
  ui::TLabel* lbTotalTitulo = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_OKClick(ui::TObject* Sender) override;
  void B_CancelaClick(ui::TObject* Sender) override;
  void b_exclui_origemClick(ui::TObject* Sender);
  void b_adicionaClick(ui::TObject* Sender);
  void b_modificaClick(ui::TObject* Sender);
  void b_excluiClick(ui::TObject* Sender);
  void b_imprimeClick(ui::TObject* Sender);
  void Q_Titulo_DestinoBeforeInsert(db::TDataSet& DataSet);
  void Q_Titulo_DestinoAfterInsert(db::TDataSet& DataSet);
  void Q_Titulo_DestinoBeforePost(db::TDataSet& DataSet);

  double AbreTotal();
  double TotalTitulos();
  // A new title saved in the new-title window.
  void TituloGravado(double chave);

 private:
  double valor_novo_titulo = 0;
  bool confirmado = false;
  QList<double> titulos_gravados;
  void Desfaz();
  // The refusal of the current new title when its value is not above zero (empty when it is).
  static QString ValorNaoPositivo(db::TDataSet& d);
};

extern TF_Recebimento_Titulo_Conversao* F_Recebimento_Titulo_Conversao;
