#pragma once
// What the titles receivable windows use of the bank collection and of the merchandise returns,
// behind an interface of their own: the slip windows and the return wizard are built elsewhere and
// install themselves here. Until they do, the stand-ins below answer: no slip dialog, no return in
// progress.
//
//   ServicosDevolucao().titulo_devolucao = 1;   // the return wizard adds a title: apply, do not commit
//   ServicosCobranca().ImprimeBoleto(chave);     // a slip for one title (key list 10 holds the key)
//
// The slip dialog of one title ("Impressão Boleto") and the complementary slip window, as the title
// window's slip tab and the list's bulk run open them:
//
//   auto dlg = ServicosCobranca().CriaJanelaBoleto(this);   // nullptr while no slip window is installed
//   dlg->setSequencialTitulo(chave);                          // also key list 10
//   dlg->habilitaOpcaoValorDocumento(desconto_abatimento_boleto == 1);
//   dlg->MostraModal();
//   if (dlg->getNovoBoletoGerado()) ...;                      // reopen the slip rows
//   dlg.reset();                                              // frees the window
//
//   // bulk run, later titles: the choices kept by the list, then the button, then "Sair"
//   dlg->setImpressaoBoletoPelaTelaTituloReceber(true);
//   dlg->DefineEscolhas(lista->ImpressaoBoletoDataBase, lista->ImpressaoBoletoJustificativa,
//                       lista->ImpressaoBoletoValorDocumento);
//   lista->ImprimeVisualiza != "V" ? dlg->ClicaImprime() : dlg->ClicaVisualiza();
//   dlg->ClicaSair();
//
//   ServicosCobranca().AbreBoletoComplementar(this, "C");     // "S": the substitute slip
#include <QString>
#include <functional>
#include <memory>

#include "platform/rtl/datetime.h"

namespace ui {
class TComponent;
class TForm;
}  // namespace ui

// The slip dialog of one title. It works on the titles receivable list (F_Titulo_Receber_Novo: its
// current row, its public slip fields and InsereInconsistencia) and on the title window
// (F_Titulo_Receber_Novo_Detalhe: vErroHomologacao, vMostrouTelaImpressaoBoleto).
class TJanelaBoletoTitulo {
 public:
  virtual ~TJanelaBoletoTitulo() = default;
  // The window itself (its controls: edtDataBase, mmJustificativa, rdgValorDocumento, B_Visualiza,
  // B_Imprime, B_Envia, B_Sair).
  virtual ui::TForm& Janela() = 0;
  // On behalf of the title window: no message boxes; failures are recorded as inconsistencies of the
  // title, and a view or print closes the dialog.
  virtual void setImpressaoBoletoPelaTelaTituloReceber(bool v) = 0;
  virtual void setSequencialTitulo(double sequencial_titulo_receber) = 0;
  virtual void habilitaOpcaoValorDocumento(bool habilitar) = 0;
  virtual void HabilitaDesabilitaComponentes(bool habilitar) = 0;
  virtual bool getNovoBoletoGerado() const = 0;
  // Base date, justification and value option (0 original, 1 open, 2 updated) as typed in the dialog.
  virtual void DefineEscolhas(rtl::TDateTime dataBase, const QString& justificativa, int opcaoValor) = 0;
  // The tool-bar buttons, as the user's clicks (a refused action ends in the silent abort).
  virtual void ClicaVisualiza() = 0;
  virtual void ClicaImprime() = 0;
  virtual void ClicaSair() = 0;
  virtual int MostraModal() = 0;
  // Run after a slip from the web slip service was stored: the title window reopens its slip rows.
  std::function<void()> AtualizaBoletosTitulo;
};

// The bank-collection side: the slip windows.
class TServicosCobranca {
 public:
  virtual ~TServicosCobranca() = default;
  // Issues (or shows again) the slip of one title; false when no slip window is installed.
  virtual bool ImprimeBoleto(double sequencial_titulo_receber) {
    (void)sequencial_titulo_receber;
    return false;
  }
  // The number of issued slips of a title (KOLVA_FIN.TITULO_RECEBER_BOLETO).
  virtual int QuantidadeBoletos(double sequencial_titulo_receber);
  // The slip dialog of one title, owned by owner; nullptr while no slip window is installed.
  virtual std::unique_ptr<TJanelaBoletoTitulo> CriaJanelaBoleto(ui::TComponent* owner) {
    (void)owner;
    return nullptr;
  }
  // Shows (visualizar) or prints the newest stored slip of a title through the slip issuing window,
  // owned by owner, for the title's company; false when none is stored, a step failed or no slip
  // window is installed.
  virtual bool ImprimeBoletoGerado(ui::TComponent* owner, double empresa, double sequencial_titulo_receber, bool visualizar,
                                   bool pelaTelaTitulo) {
    (void)owner, (void)empresa, (void)sequencial_titulo_receber, (void)visualizar, (void)pelaTelaTitulo;
    return false;
  }
  // Issues, stores and sends the slip of a negative-credit item (its temporary title is the only key
  // under key 10 of the temporary key list), on the item's base date. Its errors pass on.
  virtual void GerarBoletoSerasa(ui::TComponent* owner, double empresa, double id_serasa_pefin_item, rtl::TDateTime dataBase,
                                 bool pelaTelaTitulo) {
    (void)owner, (void)empresa, (void)id_serasa_pefin_item, (void)dataBase, (void)pelaTelaTitulo;
  }
  // Previews the homologation-divergence report.
  virtual void ImprimeDivergenciasHomologacao() {}
  // The complementary ("C") or substitute ("S") slip window for the list's current title, shown
  // modally and freed; false while none is installed. Its errors pass on.
  virtual bool AbreBoletoComplementar(ui::TComponent* owner, const QString& origem_processo) {
    (void)owner;
    (void)origem_processo;
    return false;
  }
};

// The merchandise-return side: the return wizard's public state.
class TServicosDevolucao {
 public:
  virtual ~TServicosDevolucao() = default;
  // Not 0 while the wizard adds a title through the titles receivable list: the title window then
  // applies its changes without committing and asks no save questions (the wizard commits).
  int titulo_devolucao = 0;
  bool EmDevolucao() const { return titulo_devolucao != 0; }
};

TServicosCobranca& ServicosCobranca();
TServicosDevolucao& ServicosDevolucao();
// Installs the real services (nullptr puts the stand-ins back).
void InstalaServicosCobranca(std::unique_ptr<TServicosCobranca> s);
void InstalaServicosDevolucao(std::unique_ptr<TServicosDevolucao> s);
