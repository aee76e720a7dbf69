#pragma once
// The client of the web slip service: titles of accounts with the remittance type "PM" or "PA" are
// registered with the service as slips, their print is requested and the PDF that the service
// renders is stored with the title and opened or printed. Plain routines, called by the slip windows:
//
//   collection::EnviaBoletos(*Q_ParametrosPlugBoleto, *Q_Obs_Banco, nullptr);
//   collection::BuscaBoletos(*Q_SolicitaPlugBoleto, "FINANCEIRO", "TITULOS_RECEBER", justificativa);
//   collection::ImprimeBoletosLote(*Q_SolicitaPlugBoleto, "Open", QString(), nullptr);
//
// Every request waits for its answer within the time limit; meanwhile a progress window tells what
// the service is doing and holds the other windows, and its "Cancelar" ends the work (the silent
// abort) between or inside requests. Answers above their size limit are refused, and a slip PDF is
// stored or saved only when it is complete. The service's addresses and header values are
// installation settings (ConfiguracaoBoletoWeb); the token is never shown, logged or written into a
// message.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

namespace db {
class TDataSet;
class TQuery;
}  // namespace db
namespace ui {
class TMemoBox;
}

namespace collection {

// The installation's settings of the service, from the environment or else the settings file
// (KOLVA_SETTINGS, default ~/.config/kolva/kolva.ini):
//   KOLVA_BOLETO_WEB_URL             boleto_web_url             service base address
//   KOLVA_BOLETO_WEB_URL_IMPRESSAO   boleto_web_url_impressao   print retrieval base address
//   KOLVA_BOLETO_WEB_CNPJ_SH         boleto_web_cnpj_sh         software house's tax number (14 digits)
//   KOLVA_BOLETO_WEB_TOKEN_SH        boleto_web_token_sh        software house's token (32 lower-case hex)
//   KOLVA_BOLETO_WEB_CNPJ_CEDENTE    boleto_web_cnpj_cedente    payee's tax number (14 digits)
//   KOLVA_BOLETO_WEB_TEMPO_LIMITE    boleto_web_tempo_limite    seconds a request may take, from the
//                                                               request to the last byte (60 by default)
struct TConfiguracaoBoletoWeb {
  QString Url, UrlImpressao, CnpjSh, TokenSh, CnpjCedente;
  int TempoLimiteMs = 60000;
};
// The settings, checked: a missing or malformed one fails with a message naming the setting (never
// its value).
TConfiguracaoBoletoWeb ConfiguracaoBoletoWeb();

// The largest answers taken: a slip PDF (one slip or a batch) and any other answer (JSON, an error
// text).
constexpr qint64 kLimiteRespostaPdf = 32LL * 1024 * 1024;
constexpr qint64 kLimiteRespostaTexto = 2LL * 1024 * 1024;

// The progress window of the service's work. The first one alive owns the window; nested ones (a
// slip window that registers, fetches and prints in turn) only change its text. It shows after a
// moment, application-modal, with the step being done and a "Cancelar" button; a cancel makes the
// running request and the next steps end with the silent abort.
class TProgressoBoletoWeb {
 public:
  explicit TProgressoBoletoWeb(const QString& etapa);
  ~TProgressoBoletoWeb();
  TProgressoBoletoWeb(const TProgressoBoletoWeb&) = delete;
  TProgressoBoletoWeb& operator=(const TProgressoBoletoWeb&) = delete;
  // The step shown by the window alive (nothing without one).
  static void Etapa(const QString& texto);
  static bool Cancelado();
  static bool Visivel();

 private:
  bool dono_ = false;
};

// The fixed waits before a PDF is fetched (5 s for one slip, 6 s for a batch) go through this seam,
// so that tests do not sleep. nullptr puts the real wait back.
// The real wait lets the progress window's cancel in.
void DefineEsperaBoletoWeb(std::function<void(int milissegundos)> espera);
void EsperaBoletoWeb(int milissegundos);

// A request answered with a status outside 2xx: the code and the response body.
class EStatusHttp : public rtl::Exception {
 public:
  EStatusHttp(int codigo, const QByteArray& corpo, const QString& mensagem)
      : rtl::Exception(mensagem), Codigo(codigo), Corpo(corpo) {}
  int Codigo;
  QByteArray Corpo;
};

// The service's id of a registered slip: letters, digits, "-" and "_" only (it goes into addresses
// and file names).
bool IdIntegracaoValido(const QString& id);

// The slip to be stored.
struct TDadosBoleto {
  double sequencialTitulo = 0;
  double valorBoleto = 0;
  QString nomeArquivo;
  QString origem;          // not filled: the store takes the origin as an argument
  QString justificativa;   // not filled: the store takes the justification as an argument
  QByteArray arquivoBoleto;
};

// Registers every title of the dataset (the JSON of the title map, the observation query reopened
// per title). With a log the outcomes are appended to it (errors in bold red, then successes in
// bold green); without one, a registration error shows in a warning box.
void EnviaBoletos(db::TDataSet& titulos, db::TQuery& observacao, ui::TMemoBox* log);
// For each title with an integration id: requests its print, fetches the PDF and stores it. origem
// "FINANCEIRO" or "GESTAO_VENDAS"; modo "E-DOC" (only while the title has no stored slip) or
// "TITULOS_RECEBER" (always).
void BuscaBoletos(db::TDataSet& titulos, const QString& origem, const QString& modo, const QString& justificativa);
// One print of all titles of the dataset that have an integration id, saved as
// "DORVELANPlugBoleto.pdf" in pasta (empty: the user's private temporary folder) over an earlier
// file, then opened (acao "Open") or printed ("Print"). Returns the file written, or "" when there
// was nothing to print.
QString ImprimeBoletosLote(db::TQuery& titulos, const QString& acao, const QString& pasta, ui::TMemoBox* log);
// Inserts the PDF into KOLVA_FIN.TITULO_RECEBER_BOLETO; a failure shows its message and is not
// passed on. False when it failed.
bool GravaBoletoTitulo(const TDadosBoleto& dados, const QString& origem, const QString& justificativa);
// The title's integration id and remittance type, on the shared connection, without a commit.
void AtualizaIntegracaoTitulo(const QString& idIntegracao, qint64 sequencialTitulo, const QString& tipoRemessa);
// The remittance type of an account ("" when there is no row).
QString TipoRemessaConta(const rtl::Variant& sequencialConta);

// The file name of a fetched slip: "pb_" + local date as dd-mm-yyyy + "_" + id + ".pdf".
QString NomeArquivoBoletoWeb(const QString& idIntegracao, double agora);

}  // namespace collection
