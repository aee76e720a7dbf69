/*
 * Carries out the slip services that the receivables windows call through an interface. Printing,
 * the Serasa slip and the divergence report follow one pattern: create a window, set its fields,
 * make one call, and free the window on both the normal and the exception path. The single title
 * window is instead wrapped in an adapter that lives as long as its caller keeps it and shares a
 * global pointer with other code. InstalaServicosCobrancaBoleto registers the service object that
 * the callers then reach.
 */
#include "collection/u_servicos_cobranca.h"

#include <cmath>

#include "collection/boleto_web_json.h"
#include "collection/u_edoc_impressao_boleto.h"
#include "collection/u_rel_divergencia_homologacao.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto_complementar.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"

namespace {

// The slip window of one title as the titles receivable windows drive it.
class TJanelaBoletoTituloCobranca : public TJanelaBoletoTitulo {
 public:
  explicit TJanelaBoletoTituloCobranca(ui::TComponent* owner) {
    // A window still held by the global is freed before the new one takes its place, so only one
    // adapter should be alive at a time.
    if (F_Titulo_Receber_Novo_Detalhe_Boleto) ui::FreeAndNil(F_Titulo_Receber_Novo_Detalhe_Boleto);
    F_Titulo_Receber_Novo_Detalhe_Boleto = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(owner);
    janela_ = F_Titulo_Receber_Novo_Detalhe_Boleto;
    // AtualizaBoletosTitulo is looked up when a slip is saved, not now, so the caller may assign
    // it after construction or leave it unset.
    janela_->AoGravarBoletoWeb = [this] {
      if (AtualizaBoletosTitulo) AtualizaBoletosTitulo();
    };
  }
  ~TJanelaBoletoTituloCobranca() override {
    // The global is cleared before the window is freed, so nobody finds a pointer to a dead
    // window. The comparison leaves it alone if it already points to another window.
    if (F_Titulo_Receber_Novo_Detalhe_Boleto == janela_) F_Titulo_Receber_Novo_Detalhe_Boleto = nullptr;
    ui::FreeAndNil(janela_);
  }
  ui::TForm& Janela() override { return *janela_; }
  void setImpressaoBoletoPelaTelaTituloReceber(bool v) override { janela_->ImpressaoBoletoPelaTelaTituloReceber = v; }
  void setSequencialTitulo(double t) override { janela_->setSequencialTitulo(t); }
  void habilitaOpcaoValorDocumento(bool h) override { janela_->habilitaOpcaoValorDocumento(h); }
  void HabilitaDesabilitaComponentes(bool h) override { janela_->HabilitaDesabilitaComponentes(h); }
  bool getNovoBoletoGerado() const override { return janela_->getNovoBoletoGerado(); }
  void DefineEscolhas(rtl::TDateTime dataBase, const QString& justificativa, int opcaoValor) override {
    // Date 0 means that no date was chosen, so the edit is emptied; it would otherwise be set to
    // day zero of the date count.
    if (dataBase == 0) janela_->edtDataBase->Clear();
    else janela_->edtDataBase->SetDate(dataBase);
    janela_->mmJustificativa->SetText(justificativa);
    janela_->rdgValorDocumento->SetItemIndex(opcaoValor);
  }
  void ClicaVisualiza() override { janela_->B_Visualiza->Click(); }
  void ClicaImprime() override { janela_->B_Imprime->Click(); }
  void ClicaSair() override { janela_->B_Sair->Click(); }
  int MostraModal() override { return static_cast<int>(janela_->ShowModal()); }

 private:
  TF_Titulo_Receber_Novo_Detalhe_Boleto* janela_ = nullptr;
};

}  // namespace

bool TServicosCobrancaBoleto::ImprimeBoleto(double sequencial_titulo_receber) {
  // The list is emptied first so that a key left by an earlier run is not issued along with this
  // title.
  LimpaClausulaIn(10);
  InsereClausulaIn(10, sequencial_titulo_receber);
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  bool resultado = false;
  try {
    janela->ImpressaoBoletoPelaTelaTituloReceber = true;
    // A date-time counts days, with the time of day as the fraction, so floor keeps only the date:
    // 45000.75 (18:00) becomes 45000.
    resultado = janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, std::floor(rtl::Now()), QString(), true, true, false);
    UltimaDivergenciaHomologacao = janela->VDivergenciaHomologacao;
  } catch (...) {
    // The flag is copied before the window is freed on this path too, so a caller that catches the
    // exception can still tell whether the guard refused the slip.
    UltimaDivergenciaHomologacao = janela->VDivergenciaHomologacao;
    ui::FreeAndNil(janela);
    throw;
  }
  ui::FreeAndNil(janela);
  return resultado;
}

std::unique_ptr<TJanelaBoletoTitulo> TServicosCobrancaBoleto::CriaJanelaBoleto(ui::TComponent* owner) {
  return std::make_unique<TJanelaBoletoTituloCobranca>(owner);
}

bool TServicosCobrancaBoleto::AbreBoletoComplementar(ui::TComponent* owner, const QString& origem_processo) {
  // Only an exception signals failure: whenever this call returns, the result is true, whatever
  // was done in the window.
  AbreJanelaBoletoComplementar(owner, origem_processo);
  return true;
}

bool TServicosCobrancaBoleto::ImprimeBoletoGerado(ui::TComponent* owner, double empresa, double sequencial_titulo_receber,
                                                  bool visualizar, bool pelaTelaTitulo) {
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(owner);
  bool resultado = false;
  try {
    janela->ImpressaoBoletoPelaTelaTituloReceber = pelaTelaTitulo;
    janela->Empresa = empresa;
    resultado = janela->ImprimeBoletoGerado(sequencial_titulo_receber, visualizar);
  } catch (...) {
    ui::FreeAndNil(janela);
    throw;
  }
  ui::FreeAndNil(janela);
  return resultado;
}

void TServicosCobrancaBoleto::GerarBoletoSerasa(ui::TComponent* owner, double empresa, double id_serasa_pefin_item,
                                                rtl::TDateTime dataBase, bool pelaTelaTitulo) {
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(owner);
  try {
    janela->ImpressaoBoletoPelaTelaTituloReceber = pelaTelaTitulo;
    janela->ID_SERASA_PEFIN_ITEM = id_serasa_pefin_item;
    janela->Imprimir = 0;
    janela->Empresa = empresa;
    // The return value is not passed on, so the caller learns of a failure only through an
    // exception. UltimaDivergenciaHomologacao is not touched either and keeps the value from the
    // last ImprimeBoleto.
    janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("N"), 0, dataBase, QString(), true, true, false);
  } catch (...) {
    ui::FreeAndNil(janela);
    throw;
  }
  ui::FreeAndNil(janela);
}

void TServicosCobrancaBoleto::ImprimeDivergenciasHomologacao() {
  // Created without an owner, so the two FreeAndNil calls below are what release it.
  auto* r = ui::Create<TF_Rel_DivergenciaHomologacao>(nullptr);
  try {
    r->Pr_ImprimeDivergenciaHomologacao();
  } catch (...) {
    ui::FreeAndNil(r);
    throw;
  }
  ui::FreeAndNil(r);
}

void InstalaServicosCobrancaBoleto() {
  // The web service's field maps are built here, before any window exists.
  collection::MapaTitulos();
  collection::MapaImpressao();
  InstalaServicosCobranca(std::make_unique<TServicosCobrancaBoleto>());
}
