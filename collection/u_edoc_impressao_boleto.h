#pragma once
// The slip issuing window: a worker that is never shown. A caller creates it with itself as owner,
// fills the temporary key list (10 with title keys, or 9 with invoice keys), sets the public fields,
// calls GerarBoleto (or ImprimeBoletoGerado), reads VDivergenciaHomologacao and frees it.
//
//   auto* f = ui::Create<TF_eDocImpressaoBoleto>(this);
//   f->ImpressaoBoletoPelaTelaTituloReceber = true;
//   f->GerarBoleto("M", "I", 0, hoje, "", true, true, false);
//   const bool recusado = f->VDivergenciaHomologacao;
//   ui::FreeAndNil(f);
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "collection/boleto_mapeamento.h"
#include "collection/boleto_observacao.h"
#include "core/c_global_form.h"
#include "platform/db/query.h"

enum class TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

class TF_Notify;

class TF_eDocImpressaoBoleto : public TFilter {
 public:
  explicit TF_eDocImpressaoBoleto(ui::TComponent* AOwner);

  // Set by the caller.
  bool ImpressaoBoletoPelaTelaTituloReceber = false;   // failures as exceptions; switches the guard on
  int Imprimir = 1;               // 0 opens the merged file, else prints it
  int Faturamento = 0;            // non-zero: no final merge and output
  double ID_SERASA_PEFIN_ITEM = 0;
  double Empresa = 0;
  int EnviaBoletoApenasSeNaoExistir() const { return FEnviaBoletoApenasSeNaoExistir; }
  void SetEnviaBoletoApenasSeNaoExistir(int v) { FEnviaBoletoApenasSeNaoExistir = v; }

  // Left for the caller.
  bool VDivergenciaHomologacao = false;
  QString V_DadosAgenciaBoleto, V_PostoAgencia, V_ObservacaoBoleto;
  rtl::Variant Banco_Correspondente, conta_correspondente;
  double banco_NN = 0, sequencial_conta = 0;

  db::TQuery* Q_Impressao_Boleto_Laser = nullptr;
  db::TQuery* Q_Parametros = nullptr;
  db::TQuery* Q_ParametrosFinanceiro = nullptr;
  db::TQuery* Q_DadosCedente = nullptr;
  db::TQuery* Q_AgenciaBoleto = nullptr;
  db::TQuery* qryDadosEmail = nullptr;
  db::TQuery* qryEntidade = nullptr;

  // Issues the slips of the selected titles and outputs them (see the header comment).
  bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, rtl::TDateTime DataBase,
                   const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);
  // Issuing by invoice (key list 9).
  bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
  bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
  QString carregarBoleto(double SequencialTitulo);
  // Queues the e-mail of a title's slip to the payer, with the slip attached (Caminho, or else the
  // title's stored slip). False only when the composer could not queue it; true also when there was
  // nothing to send (Enviar false, the company sends no slip e-mails, the title has no recipient
  // address or its template no sender). NotificacaoEnfileirada tells afterwards whether a
  // notification was queued.
  bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar);
  bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar);
  bool NotificacaoEnfileirada = false;

  // The title of the last slip built (a new one for every title).
  const bankslip::TztTitulo* ztBoleto() const { return ztBoleto_.get(); }

 private:
  [[noreturn]] void Falha(const QString& mensagem);
  // The call's titles so far, for the message of a title that stops it: the slips stored and the
  // e-mails queued before it, and the warnings about e-mails not sent, shown once at its end.
  QString SituacaoLote(int restantes) const;
  void AvisaEmailsNaoEnviados();
  // The call's writes go in groups of titles, each group one transaction: a title's our-number,
  // stored slip and queued e-mail, and the next titles', commit together (nothing leaves the
  // database before the commit: the mailer reads committed rows, the output comes at the end). A
  // group is committed when it is large or old enough, before anything is shown, when a title
  // stops the call and at its end; the counts of the message are those committed.
  void AbreGrupo();
  void FechaGrupo();
  void FechaGrupoSeCheio();
  void FechaGrupoNaFalha() noexcept;
  bool grupoAberto_ = false;
  int titulosGrupo_ = 0, gravadosGrupo_ = 0, enviadosGrupo_ = 0;
  QElapsedTimer idadeGrupo_;
  // Read once per call: the agency rows by account, the observations by bank and account, and the
  // financial addresses by entity.
  std::map<QString, collection::TLinhaBoleto> agenciasLote_;
  std::map<QString, collection::TObservacaoBanco> observacoesLote_;
  std::map<QString, QStringList> enderecosLote_;
  bool emLote_ = false;
  int gravadosLote_ = 0, enviadosLote_ = 0;
  QStringList avisosEmailLote_;
  QString numeroTituloLote_;   // the number of the title being issued
  TF_Notify* composerLote_ = nullptr;   // the hidden composer that queues the call's e-mails
  QString NumeroBoletoTitulo;
  double Seq_Titulo = 0, Codigo_Banco = 0;
  QString Metodo_Faturamento, Calculo_Mora, Calculo_Multa;
  QString sql_boleto_laser;
  int FEnviaBoletoApenasSeNaoExistir = 0;
  std::unique_ptr<bankslip::TztTitulo> ztBoleto_;
};
