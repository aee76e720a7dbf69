#pragma once
// What the titles receivable windows use of the bank collection and of the merchandise returns,
// behind an interface of their own: the slip windows and the return wizard are built elsewhere and
// install themselves here. Until they do, the stand-ins below answer: no slip dialog, no return in
// progress.
//
//   ServicosDevolucao().titulo_devolucao = 1;   // the return wizard adds a title: apply, do not commit
//   ServicosCobranca().ImprimeBoleto(chave);     // a slip for one title (key list 10 holds the key)
#include <QString>
#include <memory>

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
