/*
 * Registers collection slips with a web service, fetches their PDFs and stores them in the
 * database or hands them over as one file. Sending posts one title at a time and writes the
 * returned id on the title's row; fetching and batch printing start from that id, check that the
 * service knows it, ask for a print protocol, wait, and download the PDF under that protocol. The
 * HTTP traffic goes through one blocking function that runs its own event loop and turns failures
 * into exceptions. A progress guard shared through a global pointer carries the user's cancel,
 * which requests and waits turn into an abort. Settings are read and validated at the start of
 * each operation, before anything is sent.
 */
#include "collection/boleto_web.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <memory>

#include "collection/boleto_armazenamento.h"
#include "collection/boleto_web_json.h"
#include "core/u_kolva_sys.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

namespace collection {

namespace {

// The environment wins over the settings file. A variable that is set but holds only blanks still
// counts as set: it is trimmed to an empty text and the file is not consulted. A missing file or
// key also gives an empty text, so each caller decides whether empty is acceptable.
QString Ajuste(const char* ambiente, const char* chave) {
  const QByteArray env = qgetenv(ambiente);
  if (!env.isEmpty()) return QString::fromUtf8(env).trimmed();
  // KOLVA_SETTINGS replaces the path of the settings file; without it the file is looked for in
  // the user's configuration folder.
  QString arquivo = QString::fromUtf8(qgetenv("KOLVA_SETTINGS"));
  if (arquivo.isEmpty())
    arquivo = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("kolva/kolva.ini"));
  if (!QFileInfo::exists(arquivo)) return QString();
  return QSettings(arquivo, QSettings::IniFormat).value(QString::fromLatin1(chave)).toString().trimmed();
}

// Names both places where the setting can be given, and forma completes the sentence with the
// expected shape. Being noreturn, it lets a caller go on after its check as if the value were
// valid.
[[noreturn]] void AjusteInvalido(const char* ambiente, const char* chave, const QString& forma) {
  throw rtl::Exception(QStringLiteral("O serviço de boletos não está configurado: %1 (ou \"%2\" no arquivo de configuração) deve ser %3.")
                           .arg(QString::fromLatin1(ambiente), QString::fromLatin1(chave), forma));
}

// Accepts only an absolute http or https address with a host and without user name or password.
QString Endereco(const char* ambiente, const char* chave) {
  QString v = Ajuste(ambiente, chave);
  const QUrl url(v, QUrl::StrictMode);
  if (v.isEmpty() || !url.isValid() || url.host().isEmpty() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || !url.userInfo().isEmpty())
    AjusteInvalido(ambiente, chave, QStringLiteral("um endereço http ou https absoluto"));
  while (v.endsWith(QLatin1Char('/'))) v.chop(1);
  // What is returned never ends in a slash, which the concatenations with "/api/v1/..." count on.
  return v;
}

// The digits must come bare: a number written with points, a slash or a hyphen is refused, not
// cleaned up.
QString Digitos14(const char* ambiente, const char* chave) {
  const QString v = Ajuste(ambiente, chave);
  static const QRegularExpression re(QStringLiteral("^[0-9]{14}$"));
  if (!re.match(v).hasMatch()) AjusteInvalido(ambiente, chave, QStringLiteral("um número de 14 dígitos"));
  return v;
}

// Holds the replacement for the real wait. It is returned by reference because
// DefineEsperaBoletoWeb assigns to it and EsperaBoletoWeb reads it; while it is empty the real
// wait runs.
std::function<void(int)>& Espera() {
  static std::function<void(int)> e;
  return e;
}

// A message never carries the token.
QString SemToken(QString texto, const TConfiguracaoBoletoWeb& cfg) {
  // The test for empty is needed because replacing an empty text would insert the mask between all
  // the characters. Case is ignored so that a token echoed in capitals is masked too.
  if (!cfg.TokenSh.isEmpty()) texto.replace(cfg.TokenSh, QStringLiteral("********"), Qt::CaseInsensitive);
  return texto;
}

// Request bodies leave in windows-1252, not UTF-8. Where the encoder for it is not available,
// Latin-1 stands in; the two agree on the accented letters of Portuguese but not on characters
// such as the euro sign.
QByteArray Ansi(const QString& texto) {
  QStringEncoder e("windows-1252");
  if (!e.isValid()) return texto.toLatin1();
  QByteArray r = e.encode(texto);
  return r;
}

// The beginning of a text that may be long (a service's error page): what a message box shows.
QString Inicio(const QString& texto) {
  // A text of 600 characters passes whole; one of 1500 gives its first 600 and a note that it had
  // 1500.
  constexpr int kMaximo = 600;
  if (texto.size() <= kMaximo) return texto;
  return texto.left(kMaximo) + QStringLiteral(" [...] (texto com %1 caracteres, cortado)").arg(texto.size());
}

// Counts 1024 * 1024 bytes to the megabyte and shows no decimals, so a limit of 20971520 bytes
// reads "20 MB".
QString Megabytes(qint64 bytes) { return rtl::FormatFloat(QStringLiteral("#,##0"), double(bytes) / (1024.0 * 1024.0)) + QStringLiteral(" MB"); }

// Declared ahead because Requisita builds its status message with it, while its definition needs
// helpers that come later.
QString MotivoDoServico(const QByteArray& corpo);

// One request on a fresh client: the content type, basic authentication without credentials and
// the three headers of the service, as the service expects them written. The time limit bounds
// the whole request (a service that drips its answer is cut as one that keeps silent), an answer
// above its limit is refused while it arrives, and a connection that breaks is reported as such,
// even after the status line came.
QByteArray Requisita(const TConfiguracaoBoletoWeb& cfg, const QByteArray& metodo, const QString& endereco, const QByteArray* corpo,
                     qint64 limite = kLimiteRespostaTexto) {
  // A cancel given between two requests takes effect here, before anything more is sent.
  if (TProgressoBoletoWeb::Cancelado()) rtl::Abort();
  QNetworkAccessManager rede;
  // A redirect is not followed: its 3xx status comes back as it is and ends as EStatusHttp, so the
  // token header is not carried on to another address.
  rede.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QNetworkRequest r{QUrl(endereco)};
  r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // The encoded text is a lone colon, that is, an empty user and an empty password.
  r.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Basic ") + QByteArrayLiteral(":").toBase64());
  r.setRawHeader(QByteArrayLiteral("cnpj-sh"), QByteArrayLiteral(" ") + cfg.CnpjSh.toLatin1());
  r.setRawHeader(QByteArrayLiteral("token-sh"), cfg.TokenSh.toLatin1());
  r.setRawHeader(QByteArrayLiteral("cnpj-cedente"), cfg.CnpjCedente.toLatin1());
  r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  QNetworkReply* resposta = corpo ? rede.sendCustomRequest(r, metodo, *corpo) : rede.sendCustomRequest(r, metodo);
  // Declared after the network manager, so the reply is destroyed before it on every way out, the
  // exceptions included.
  std::unique_ptr<QNetworkReply> dono(resposta);
  QByteArray dados;
  bool grande = false, esgotado = false;
  // Collects what has arrived and enforces the limit on the running total, which also covers an
  // answer that announces no length. Aborting makes the reply finish, and that ends the wait loop
  // below.
  auto recebe = [&] {
    dados += resposta->readAll();
    if (dados.size() > limite) {
      grande = true;
      resposta->abort();
    }
  };
  QObject::connect(resposta, &QNetworkReply::readyRead, resposta, recebe);
  // When the headers already announce a body above the limit, the request stops before that body
  // is collected.
  QObject::connect(resposta, &QNetworkReply::metaDataChanged, resposta, [&] {
    const QVariant tamanho = resposta->header(QNetworkRequest::ContentLengthHeader);
    if (tamanho.isValid() && tamanho.toLongLong() > limite) {
      grande = true;
      resposta->abort();
    }
  });
  QEventLoop laco;
  QTimer prazo;
  prazo.setSingleShot(true);
  // The timer is started once and not restarted when data arrives, which is what makes it a limit
  // on the whole request.
  QObject::connect(&prazo, &QTimer::timeout, resposta, [&] {
    esgotado = true;
    resposta->abort();
  });
  // The loop wakes up now and then, so that user input (the cancel button) is let in only while
  // the progress window shows and holds the other windows.
  QTimer fatia;
  QObject::connect(&fatia, &QTimer::timeout, &laco, &QEventLoop::quit);
  QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
  prazo.start(cfg.TempoLimiteMs);
  fatia.start(100);
  bool cancelado = false;
  // One pass of the event loop does not mean the answer came, since the 100 ms slice also ends it;
  // only the state of the reply decides. An abort marks the reply as finished, so cancel, time
  // limit and size limit all leave through this condition.
  while (!resposta->isFinished()) {
    laco.exec(TProgressoBoletoWeb::Visivel() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (!resposta->isFinished() && TProgressoBoletoWeb::Cancelado()) {
      cancelado = true;
      resposta->abort();
    }
  }
  prazo.stop();
  fatia.stop();
  // Takes the bytes left since the last readyRead. An aborted reply is closed and is not read
  // again. This last read can itself pass the limit, so grande must be tested after it.
  if (!grande && resposta->isOpen()) recebe();
  const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError erro = resposta->error();
  const QString textoErro = resposta->errorString();
  const QString caminho = QUrl(endereco).path();
  // The order of these tests matters: cancel, time limit and size limit all end in the same abort,
  // and the network error alone could not tell them apart. The flags are therefore judged before
  // the error code, and a cancel leaves silently through Abort.
  if (cancelado || (TProgressoBoletoWeb::Cancelado() && erro == QNetworkReply::OperationCanceledError)) rtl::Abort();
  if (esgotado)
    throw rtl::Exception(QStringLiteral("O serviço de boletos não respondeu no tempo limite de %1 s (%2). Tente de novo mais tarde "
                                        "ou aumente KOLVA_BOLETO_WEB_TEMPO_LIMITE.")
                             .arg(rtl::FormatFloat(QStringLiteral("0.#"), cfg.TempoLimiteMs / 1000.0), caminho));
  if (grande)
    throw rtl::Exception(QStringLiteral("A resposta do serviço de boletos (%1) passa de %2 e foi recusada; nada foi gravado.")
                             .arg(caminho, Megabytes(limite)));
  // A failure of the connection itself (refused, reset, cut short, a protocol fault): the status
  // line, when one came, tells nothing about the body.
  // A body shorter than the length its header announced was cut on the way, whichever error the
  // network layer gave for the reset (on a loaded machine it may give none).
  const QVariant anunciado = resposta->header(QNetworkRequest::ContentLengthHeader);
  // With 5000 bytes announced and 3200 received the body counts as cut, and the message says 3200
  // of 5000. A body with a Content-Encoding is left out, because the network layer may have
  // unpacked it and its size then no longer compares with the announced length.
  const bool cortado = anunciado.isValid() && resposta->rawHeader("Content-Encoding").isEmpty() && dados.size() < anunciado.toLongLong();
  // The range holds the connection and proxy errors. The errors Qt derives from a 4xx or 5xx
  // status lie outside it, so a 400 with a whole body goes on to EStatusHttp below instead of
  // being reported as a broken connection.
  const bool falhaRede = (erro >= QNetworkReply::ConnectionRefusedError && erro <= QNetworkReply::UnknownProxyError) ||
                         erro == QNetworkReply::ProtocolFailure || erro == QNetworkReply::UnknownNetworkError || cortado;
  if (falhaRede || !status.isValid())
    throw rtl::Exception(SemToken(QStringLiteral("A conexão com o serviço de boletos falhou ou foi interrompida (%1): %2. Verifique a rede e "
                                                 "tente de novo.")
                                      .arg(caminho, erro == QNetworkReply::NoError && cortado
                                                        ? QStringLiteral("chegaram %1 de %2 bytes").arg(dados.size()).arg(anunciado.toLongLong())
                                                        : textoErro),
                                  cfg));
  const int codigo = status.toInt();
  // The exception carries the code and the raw body besides the message, because EnviaBoletos
  // words its report by the code and reads the reason from the body again.
  if (codigo < 200 || codigo > 299)
    throw EStatusHttp(codigo, dados,
                      SemToken(QStringLiteral("O serviço de boletos respondeu HTTP %1 (%2): %3").arg(codigo).arg(caminho, MotivoDoServico(dados)),
                               cfg));
  return dados;
}

// A slip PDF as it must be stored: its header at the start and its end mark at the end. A body cut
// short, an HTML page or an empty answer is refused with what it was.
void ConferePdf(const QByteArray& pdf, const QString& oQue) {
  if (PdfCompleto(pdf)) return;
  // The PDF is already refused at this point; the branches only choose how the message describes
  // what came, and the first that fits wins.
  QString recebido;
  const QByteArray inicio = pdf.left(512).trimmed().toLower();
  if (pdf.trimmed().isEmpty()) recebido = QStringLiteral("uma resposta vazia");
  else if (inicio.startsWith("<")) recebido = QStringLiteral("uma página HTML (%1 bytes)").arg(pdf.size());
  else if (pdf.startsWith("%PDF-")) recebido = QStringLiteral("um PDF incompleto (%1 bytes)").arg(pdf.size());
  else recebido = QStringLiteral("%1 bytes que não são um PDF").arg(pdf.size());
  throw rtl::Exception(QStringLiteral("O serviço de boletos devolveu %1 em vez do PDF %2; nada foi gravado. Tente de novo.").arg(recebido, oQue));
}

// The body is passed through AspasEmTextosSoltos before parsing, so a position in a parse error
// refers to that adjusted text and not to the bytes received.
QJsonDocument LeJson(const QByteArray& corpo) {
  QJsonParseError e{};
  const QJsonDocument d = QJsonDocument::fromJson(AspasEmTextosSoltos(QString::fromUtf8(corpo)).toUtf8(), &e);
  if (e.error != QJsonParseError::NoError || d.isNull())
    throw rtl::Exception(QStringLiteral("A resposta do serviço de boletos não é um JSON válido: %1").arg(e.errorString()));
  return d;
}

// An answer whose root is an array, or an object without "_dados", is an error. A "_dados" that is
// present but null passes, and reads as an empty array or object in the callers.
QJsonValue Dados(const QJsonDocument& d) {
  const QJsonValue v = d.isObject() ? d.object().value(QStringLiteral("_dados")) : QJsonValue(QJsonValue::Undefined);
  if (v.isUndefined()) throw rtl::Exception(QStringLiteral("A resposta do serviço de boletos não traz \"_dados\"."));
  return v;
}

// Lets an id or protocol arrive as a JSON text or as a number. A null or missing value gives an
// empty text, which IdIntegracaoValido then refuses.
QString Texto(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return rtl::FloatToStr(v.toDouble());
  return v.toVariant().toString();
}

// A column the query did not select gives an empty text instead of an error, so the same helpers
// serve datasets with different columns.
QString Campo(const db::TDataSet& d, const char* coluna) {
  const db::TField* f = d.FindField(QString::fromLatin1(coluna));
  return f ? f->AsString() : QString();
}

// How a message names the title of a row: "nosso número ..." or, where the row has none, its key.
QString TituloDaLinha(const db::TDataSet& d) {
  const QString nosso = Campo(d, "NUMERO_TITULO_BANCO").trimmed();
  // A lone point counts as no number, and the title is then named by its key.
  if (!nosso.isEmpty() && nosso != QLatin1String(".")) return QStringLiteral("nosso número ") + nosso;
  return QStringLiteral("de chave ") + Campo(d, "SEQUENCIAL_TITULO_RECEBER");
}

// What the service says in an answer that refuses (a status 400, a failed registration), as a clerk
// reads it: its message and the fields it names with their complaint, not the JSON around them.
QString MotivoDoServico(const QByteArray& corpo) {
  QJsonParseError e{};
  const QJsonDocument d = QJsonDocument::fromJson(AspasEmTextosSoltos(QString::fromUtf8(corpo)).toUtf8(), &e);
  QStringList partes;
  // Walks the answer recursively and gathers one part per simple value. Wrapper keys pass their
  // content on without a label, other keys that begin with an underscore are skipped, and the
  // remaining keys become the label. For example
  // {"_mensagem":"Falha","erros":{"valor":"inválido"}} gives "Falha; valor: inválido".
  std::function<void(const QJsonValue&, const QString&)> junta = [&](const QJsonValue& v, const QString& chave) {
    if (v.isObject()) {
      const QJsonObject o = v.toObject();
      for (auto it = o.begin(); it != o.end(); ++it) {
        const QString k = it.key();
        if (k == QLatin1String("_mensagem") || k == QLatin1String("mensagem") || k == QLatin1String("_erro") ||
            k == QLatin1String("erros") || k == QLatin1String("_falha") || k == QLatin1String("_dados"))
          junta(it.value(), QString());
        else if (!k.startsWith(QLatin1Char('_')))
          junta(it.value(), k);
      }
    } else if (v.isArray()) {
      // Each element keeps the label of its array: "valor" with the two texts a and b gives
      // "valor: a; valor: b".
      for (const QJsonValue& x : v.toArray()) junta(x, chave);
    } else if (!v.isNull() && !v.isUndefined()) {
      const QString t = Texto(v).trimmed();
      if (!t.isEmpty()) partes << (chave.isEmpty() ? t : chave + QStringLiteral(": ") + t);
    }
  };
  if (e.error == QJsonParseError::NoError && !d.isNull()) junta(d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array()), QString());
  // A body that is not JSON, or that holds no usable text, is shown as it came, cut by Inicio.
  if (partes.isEmpty()) return Inicio(QString::fromUtf8(corpo).trimmed());
  return Inicio(partes.join(QStringLiteral("; ")));
}

// An empty result means that the title was never registered, and the callers pass over it. An id
// with other characters stops the operation, because it is put into a request address without
// escaping.
QString IdDaLinha(const db::TDataSet& d) {
  const QString id = Campo(d, "ID_INTEGRACAO_PLUGBOLETO").trimmed();
  if (!id.isEmpty() && !IdIntegracaoValido(id))
    throw rtl::Exception(QStringLiteral("A identificação do boleto no serviço do título %1 é inválida.").arg(Campo(d, "SEQUENCIAL_TITULO_RECEBER")));
  return id;
}

// The lines hold text from the service and from the database, so they are escaped before they
// enter the HTML of the log.
void Registra(ui::TMemoBox* log, const QStringList& linhas, const char* cor) {
  for (const QString& l : linhas)
    log->appendHtml(QStringLiteral("<b><span style=\"color:%1\">%2</span></b>").arg(QString::fromLatin1(cor), l.toHtmlEscaped()));
}

// The protocol becomes the last part of the download address, so it must satisfy the same pattern
// as a slip id.
QString Protocolo(const QByteArray& corpo) {
  const QString p = Texto(Dados(LeJson(corpo)).toObject().value(QStringLiteral("protocolo"))).trimmed();
  if (!IdIntegracaoValido(p)) throw rtl::Exception(QStringLiteral("O serviço de boletos não devolveu um protocolo de impressão válido."));
  return p;
}

}  // namespace

// Reads all the settings afresh on each call and throws at the first one that is missing or
// malformed. The time limit alone is optional: without it the default in TConfiguracaoBoletoWeb
// stays.
TConfiguracaoBoletoWeb ConfiguracaoBoletoWeb() {
  TConfiguracaoBoletoWeb c;
  c.Url = Endereco("KOLVA_BOLETO_WEB_URL", "boleto_web_url");
  c.UrlImpressao = Endereco("KOLVA_BOLETO_WEB_URL_IMPRESSAO", "boleto_web_url_impressao");
  c.CnpjSh = Digitos14("KOLVA_BOLETO_WEB_CNPJ_SH", "boleto_web_cnpj_sh");
  c.TokenSh = Ajuste("KOLVA_BOLETO_WEB_TOKEN_SH", "boleto_web_token_sh");
  static const QRegularExpression token(QStringLiteral("^[0-9a-f]{32}$"));
  if (!token.match(c.TokenSh).hasMatch())
    AjusteInvalido("KOLVA_BOLETO_WEB_TOKEN_SH", "boleto_web_token_sh", QStringLiteral("32 caracteres hexadecimais minúsculos"));
  c.CnpjCedente = Digitos14("KOLVA_BOLETO_WEB_CNPJ_CEDENTE", "boleto_web_cnpj_cedente");
  const QString limite = Ajuste("KOLVA_BOLETO_WEB_TEMPO_LIMITE", "boleto_web_tempo_limite");
  if (!limite.isEmpty()) {
    bool ok = false;
    // A decimal comma is accepted as well as a point: "2,5" becomes 2.5 seconds and is stored as
    // 2500 ms.
    const double s = QString(limite).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || s <= 0 || s > 3600)
      AjusteInvalido("KOLVA_BOLETO_WEB_TEMPO_LIMITE", "boleto_web_tempo_limite", QStringLiteral("um número de segundos entre 0 e 3600"));
    c.TempoLimiteMs = static_cast<int>(s * 1000 + 0.5);
  }
  return c;
}

namespace {

// The state that nested progress guards share. janela stays null in a program without widgets, and
// mostra belongs to janela, which deletes it.
struct TJanelaProgresso {
  QProgressDialog* janela = nullptr;
  QTimer* mostra = nullptr;
  bool cancelado = false;
};
// Set exactly while an outermost guard lives. It has no lock, so the guards and the functions that
// read it belong on one thread.
TJanelaProgresso* g_progresso = nullptr;

}  // namespace

// Only the outermost guard creates the state and owns it. One made while another lives just
// changes the text, so an operation called inside a longer one keeps the same window and the same
// cancel flag.
TProgressoBoletoWeb::TProgressoBoletoWeb(const QString& etapa) {
  if (g_progresso) {
    Etapa(etapa);
    return;
  }
  dono_ = true;
  g_progresso = new TJanelaProgresso;
  // Widgets need a QApplication. Without one there is no window, Visivel stays false and there is
  // no button to cancel with.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // A range from 0 to 0 shows a busy bar, since the length of the work is not known.
    auto* j = new QProgressDialog(etapa, QStringLiteral("Cancelar"), 0, 0);
    j->setObjectName(QStringLiteral("ProgressoBoletoWeb"));
    j->setWindowTitle(QStringLiteral("Serviço de boletos"));
    j->setWindowModality(Qt::ApplicationModal);
    j->setAutoClose(false);
    j->setAutoReset(false);
    // Keeps the dialog's own timer from showing it; the 400 ms timer below decides that alone.
    j->setMinimumDuration(std::numeric_limits<int>::max());
    j->hide();
    // The global is looked up when the signal arrives, so one that comes while the guard is being
    // destroyed finds null and does nothing.
    QObject::connect(j, &QProgressDialog::canceled, j, [] {
      if (g_progresso) g_progresso->cancelado = true;
    });
    g_progresso->janela = j;
    // Short work never shows a window.
    g_progresso->mostra = new QTimer(j);
    g_progresso->mostra->setSingleShot(true);
    QObject::connect(g_progresso->mostra, &QTimer::timeout, j, [j] { j->show(); });
    // The timer can fire only while an event loop runs, which here means inside Requisita or
    // EsperaBoletoWeb.
    g_progresso->mostra->start(400);
  }
}

// The global is cleared before the window is deleted, so nothing called during the deletion
// reaches the dying state. The cancel flag goes with it, and the next operation starts
// uncancelled.
TProgressoBoletoWeb::~TProgressoBoletoWeb() {
  if (!dono_) return;
  TJanelaProgresso* p = g_progresso;
  g_progresso = nullptr;
  delete p->janela;
  delete p;
}

void TProgressoBoletoWeb::Etapa(const QString& texto) {
  if (g_progresso && g_progresso->janela) g_progresso->janela->setLabelText(texto);
}

// Once set, the answer stays true until the outermost guard ends, so every later request or wait
// inside it aborts too.
bool TProgressoBoletoWeb::Cancelado() { return g_progresso && g_progresso->cancelado; }

bool TProgressoBoletoWeb::Visivel() { return g_progresso && g_progresso->janela && g_progresso->janela->isVisible(); }

// Replaces the wait for the whole process until it is set again; an empty function brings the real
// wait back.
void DefineEsperaBoletoWeb(std::function<void(int)> espera) { Espera() = std::move(espera); }

// Waits without freezing the windows. A replacement set through DefineEsperaBoletoWeb takes over
// the whole wait, after the first look at the cancel flag.
void EsperaBoletoWeb(int ms) {
  if (TProgressoBoletoWeb::Cancelado()) rtl::Abort();
  if (Espera()) {
    Espera()(ms);
    return;
  }
  QEventLoop laco;
  QTimer fatia;
  QObject::connect(&fatia, &QTimer::timeout, &laco, &QEventLoop::quit);
  fatia.start(100);
  QElapsedTimer relogio;
  relogio.start();
  // The loop wakes about every 100 ms to look at the cancel flag and ends at the first wake at or
  // after ms, so the wait may run slightly over but not under. User input is let in under the same
  // rule as in Requisita.
  while (relogio.elapsed() < ms) {
    laco.exec(TProgressoBoletoWeb::Visivel() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (TProgressoBoletoWeb::Cancelado()) rtl::Abort();
  }
}

// The permitted characters need no escaping in an address and are valid in a file name. The comma
// must stay out, because ImprimeBoletosLote joins ids with it.
bool IdIntegracaoValido(const QString& id) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,60}$"));
  return re.match(id).hasMatch();
}

// The name holds the day but not the time, so the same slip fetched twice in one day gets the same
// name.
QString NomeArquivoBoletoWeb(const QString& id, double agora) {
  return QStringLiteral("pb_%1_%2.pdf").arg(rtl::FormatDateTime(QStringLiteral("dd-mm-yyyy"), agora), id);
}

// An account that is not found gives an empty type, not an error.
QString TipoRemessaConta(const rtl::Variant& conta) {
  db::TQuery q;
  q.SQL.Add(QStringLiteral(" SELECT TIPO_REMESSA FROM KOLVA_FIN.CONTA_CORRENTE "));
  q.SQL.Add(QStringLiteral(" WHERE SEQUENCIAL_CONTA_CORRENTE = :SQ "));
  q.ParamByName(QStringLiteral("SQ")).SetValue(conta);
  q.Open();
  return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Writes the id and the type in one statement, so a title does not get one without the other. The
// id stored here is what marks the title as registered for BuscaBoletos and ImprimeBoletosLote.
void AtualizaIntegracaoTitulo(const QString& id, qint64 titulo, const QString& tipoRemessa) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :ID_INTEGRACAO, TIPO_REMESSA = :TIPO_REMESSA "
                               "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
  q.ParamByName(QStringLiteral("ID_INTEGRACAO")).SetAsString(id);
  q.ParamByName(QStringLiteral("TIPO_REMESSA")).SetAsString(tipoRemessa);
  q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(rtl::Variant(static_cast<int64_t>(titulo)));
  q.ExecSQL();
}

// FINANCEIRO is stored as M and GESTAO_VENDAS as A, each with the justification; for another
// origin both columns receive an empty text. A failed insert is shown to the user and returned as
// false instead of thrown, so a caller with more titles can go on.
bool GravaBoletoTitulo(const TDadosBoleto& d, const QString& origem, const QString& justificativa) {
  QString codigo, texto;
  if (origem == QLatin1String("FINANCEIRO")) {
    codigo = QStringLiteral("M");
    texto = justificativa;
  } else if (origem == QLatin1String("GESTAO_VENDAS")) {
    codigo = QStringLiteral("A");
    texto = justificativa;
  }
  try {
    // The bytes go straight into the row: no file is written for them.
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        " INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
        "BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA) "
        "VALUES (KOLVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO, :BOLETO_IMPRESSO, USER, SYSDATE, "
        ":ORIGEM, :VALOR_BOLETO, :JUSTIFICATIVA)"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(d.sequencialTitulo);
    q.ParamByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(d.nomeArquivo);
    q.ParamByName(QStringLiteral("BOLETO_IMPRESSO")).SetValue(rtl::Variant(d.arquivoBoleto));
    q.ParamByName(QStringLiteral("ORIGEM")).SetAsString(codigo);
    q.ParamByName(QStringLiteral("VALOR_BOLETO")).SetAsFloat(d.valorBoleto);
    q.ParamByName(QStringLiteral("JUSTIFICATIVA")).SetAsString(texto);
    q.ExecSQL();
    return true;
  } catch (const std::exception& e) {
    ui::ShowMessage(QString::fromUtf8(e.what()));
    return false;
  }
}

void EnviaBoletos(db::TDataSet& titulos, db::TQuery& observacao, ui::TMemoBox* log) {
  const TConfiguracaoBoletoWeb cfg = ConfiguracaoBoletoWeb();
  TProgressoBoletoWeb progresso(QStringLiteral("Registrando os boletos no serviço de boletos..."));
  // The loop below pairs the elements with the rows by position, so the array must hold one
  // element per row in the order of the dataset. A change to MontaJSONTitulos that skipped a row
  // would write an id on the wrong title.
  const QJsonArray lista = QJsonDocument::fromJson(MontaJSONTitulos(MapaTitulos(), titulos, observacao).toUtf8()).array();
  // Puts the dataset back on its first row, where the first element belongs.
  titulos.First();
  QStringList erros, sucessos;
  int n = 0;
  for (const QJsonValue& elemento : lista) {
    const QString nosso = Campo(titulos, "NUMERO_TITULO_BANCO");
    TProgressoBoletoWeb::Etapa(QStringLiteral("Registrando o boleto %1 de %2 (nosso número %3) no serviço de boletos...")
                                   .arg(++n)
                                   .arg(lista.size())
                                   .arg(nosso));
    // The address takes a batch, but each title goes alone, as an array of one, so a refusal can
    // be tied to its title and does not hold back the others.
    const QByteArray corpo =
        Ansi(QStringLiteral("[") + QString::fromUtf8(QJsonDocument(elemento.toObject()).toJson(QJsonDocument::Compact)) + QStringLiteral("]"));
    // Only a refusal by HTTP status is caught, and the batch then goes on. A cancel, the time
    // limit, a broken connection or an unreadable answer leaves the method at once; ids written
    // for earlier titles are not undone here.
    try {
      const QByteArray resposta = Requisita(cfg, "POST", cfg.Url + QStringLiteral("/api/v1/boletos/lote"), &corpo);
      const QJsonObject dados = Dados(LeJson(resposta)).toObject();
      const QJsonArray sucesso = dados.value(QStringLiteral("_sucesso")).toArray();
      // A 2xx status alone does not mean registered: the slip counts only when "_sucesso" has an
      // entry. One entry is enough to read, since one slip was sent.
      if (!sucesso.isEmpty()) {
        const QString id = Texto(sucesso.at(0).toObject().value(QStringLiteral("idintegracao"))).trimmed();
        if (!IdIntegracaoValido(id)) {
          erros << QStringLiteral("Ocorreu um erro:") + QStringLiteral("o serviço devolveu uma identificação inválida para o boleto ") + nosso +
                       QStringLiteral(".");
        } else {
          sucessos << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" foi incluído.");
          AtualizaIntegracaoTitulo(id, static_cast<qint64>(titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat()),
                                   TipoRemessaConta(titulos.FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).Value()));
        }
      } else {
        // The service's complaint, field by field, as the clerk reads it.
        erros << QStringLiteral("Ocorreu um erro: o boleto com título nosso número ") + nosso + QStringLiteral(" não foi incluído: ") +
                     SemToken(MotivoDoServico(resposta), cfg);
      }
    } catch (const EStatusHttp& e) {
      // Every refusal goes to the one summary of the batch (the log, or one box at the end).
      const QString motivo = SemToken(MotivoDoServico(e.Corpo), cfg);
      // In this branch and the next, a log receives two entries per title, the refusal and its
      // explanation, while the message box receives a single line.
      if (e.Codigo == 400) {
        if (log) {
          erros << QStringLiteral("Boleto com o título nosso número ") + nosso + QStringLiteral(" não foi incluído. ")
                << QStringLiteral("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. ") +
                       motivo;
        } else {
          erros << QStringLiteral(" Boleto ") + nosso + QStringLiteral(" não Gerado, Verifique os campos Cedente Conta Número, ") +
                       QStringLiteral("Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. O serviço respondeu: ") + motivo;
        }
      } else if (e.Codigo == 403) {
        if (log) {
          erros << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" não foi incluído. ")
                << QStringLiteral("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
        } else {
          erros << QStringLiteral(" Boleto ") + nosso + QStringLiteral(" não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
        }
      } else {
        // Any other refusal is told, with the beginning of what the service said.
        erros << QStringLiteral("Boleto com título nosso número ") + nosso + QStringLiteral(" não foi incluído: ") + e.message();
      }
    }
    // Must run for every element, whatever its outcome, or the following elements would be matched
    // with the wrong rows. A continue added to the loop above would break this.
    titulos.Next();
  }
  // With a log, errors come first in red and successes follow in green. Without one, only errors
  // are shown, joined in one box, and a batch without errors ends silently.
  if (log) {
    if (!erros.isEmpty()) Registra(log, erros, "red");
    if (!sucessos.isEmpty()) Registra(log, sucessos, "green");
    if (log->CanFocus()) log->SetFocus();
  } else if (!erros.isEmpty()) {
    ui::MessageDlg(erros.join(QStringLiteral("\r\n")), ui::mtWarning, ui::mbOK);
  }
}

// Handles each title completely before the next. modo decides about storing: TITULOS_RECEBER
// stores each PDF fetched, E-DOC only when the title has no stored slip yet, and another value
// fetches and checks the PDF without keeping it.
void BuscaBoletos(db::TDataSet& titulos, const QString& origem, const QString& modo, const QString& justificativa) {
  const TConfiguracaoBoletoWeb cfg = ConfiguracaoBoletoWeb();
  TProgressoBoletoWeb progresso(QStringLiteral("Buscando os boletos no serviço de boletos..."));
  for (titulos.First(); !titulos.Eof(); titulos.Next()) {
    const QString id = IdDaLinha(titulos);
    if (id.isEmpty()) continue;
    const QString titulo = TituloDaLinha(titulos);
    TProgressoBoletoWeb::Etapa(QStringLiteral("Solicitando a impressão do boleto do título %1...").arg(titulo));
    const QJsonValue encontrados =
        Dados(LeJson(Requisita(cfg, "GET", cfg.Url + QStringLiteral("/api/v1/boletos") + QStringLiteral("?IdIntegracao=") + id, nullptr)));
    // Only an answer about this title's own slip counts: one that names another id found nothing.
    bool proprio = false;
    for (const QJsonValue& v : encontrados.toArray())
      proprio = proprio || Texto(v.toObject().value(QStringLiteral("idintegracao"))).trimmed() == id;
    if (!proprio) continue;
    // Every slip found is asked for: a failed one shows through the print answer.
    const QByteArray pedido = Ansi(MontaJSONImpressao(titulos, MapaImpressao(), {id}));
    const QByteArray resposta = Requisita(cfg, "POST", cfg.Url + QStringLiteral("/api/v1/boletos/impressao/lote"), &pedido);
    // The raw text is searched, with case respected, before the protocol is read, because an
    // answer that reports a failure need not carry one.
    if (QString::fromUtf8(resposta).contains(QLatin1String("FALHA"))) {
      const QJsonValue v =
          Dados(LeJson(Requisita(cfg, "GET", cfg.Url + QStringLiteral("/api/v1/boletos") + QStringLiteral("?idIntegracao=") + id, nullptr)));
      // An empty list is harmless here: reading its first element gives an undefined value and so
      // an empty reason.
      const QString motivo = Texto(v.toArray().at(0).toObject().value(QStringLiteral("motivo")));
      ui::MessageDlg(QStringLiteral("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."), ui::mtWarning, ui::mbOK);
      ui::MessageDlg(SemToken(Inicio(motivo), cfg), ui::mtError, ui::mbOK);
      // Ends the whole run and not just this title: the rows after it are not handled, and slips
      // already stored are not undone here.
      rtl::Abort();
    }
    const QString protocolo = Protocolo(resposta);
    TProgressoBoletoWeb::Etapa(QStringLiteral("Aguardando o PDF do boleto do título %1...").arg(titulo));
    // Gives the service five seconds to produce the PDF. The download is tried once, and an answer
    // that is not yet a complete PDF is refused by ConferePdf.
    EsperaBoletoWeb(5000);
    const QByteArray pdf =
        Requisita(cfg, "GET", cfg.UrlImpressao + QStringLiteral("/api/v1/boletos/impressao/lote/") + protocolo, nullptr, kLimiteRespostaPdf);
    // Must stay ahead of the insert, so that an error page is never stored as a slip.
    ConferePdf(pdf, QStringLiteral("do boleto do título %1").arg(titulo));
    const double chave = titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat();
    bool grava = modo == QLatin1String("TITULOS_RECEBER");
    // Looks for a stored slip by the title's key alone, so one from another day or origin also
    // prevents a new row.
    if (modo == QLatin1String("E-DOC")) {
      db::TQuery q;
      q.SQL.Add(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER"));
      q.SQL.Add(QStringLiteral(" FROM KOLVA_FIN.TITULO_RECEBER_BOLETO "));
      q.SQL.Add(QStringLiteral("  WHERE SEQUENCIAL_TITULO_RECEBER = :PARAMETRO"));
      q.ParamByName(QStringLiteral("PARAMETRO")).SetAsFloat(chave);
      q.Open();
      grava = q.IsEmpty();
    }
    if (grava) {
      TDadosBoleto b;
      b.sequencialTitulo = chave;
      b.valorBoleto = titulos.FieldByName(QStringLiteral("VALOR")).AsFloat();
      b.arquivoBoleto = pdf;
      b.nomeArquivo = NomeArquivoBoletoWeb(id, rtl::Now());
      GravaBoletoTitulo(b, origem, justificativa);
    }
  }
}

// Returns the path of the PDF written, or an empty text when there was nothing to print, which has
// then already been reported. Other failures leave as exceptions.
QString ImprimeBoletosLote(db::TQuery& titulos, const QString& acao, const QString& pasta, ui::TMemoBox* log) {
  const TConfiguracaoBoletoWeb cfg = ConfiguracaoBoletoWeb();
  TProgressoBoletoWeb progresso(QStringLiteral("Solicitando os boletos ao serviço de boletos..."));
  const QString nome = QStringLiteral("DORVELANPlugBoleto.pdf");
  // The temporary folder is joined by plain concatenation, so it must end in a separator; a folder
  // given by the caller need not.
  const QString alvo = pasta.isEmpty() ? PastaTemporariaProcesso() + nome : QDir(pasta).filePath(nome);
  // Runs the query again, so that ids written since it was opened, as by EnviaBoletos, are seen.
  titulos.Close();
  titulos.Open();
  QStringList ids;
  for (titulos.First(); !titulos.Eof(); titulos.Next()) {
    const QString id = IdDaLinha(titulos);
    if (!id.isEmpty()) ids << id;
  }
  // Reports to the log when there is one, else in a box, and supplies the empty result that the
  // caller returns.
  auto nadaAImprimir = [&](const QString& motivo) {
    const QString texto = QStringLiteral("Não foi possível solicitar os Boletos") + motivo;
    if (log) Registra(log, {texto}, "red");
    else ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    return QString();
  };
  if (ids.isEmpty())
    return nadaAImprimir(QStringLiteral(": nenhum dos títulos está registrado no serviço de boletos. Verifique as mensagens do registro."));
  const QJsonValue dados = Dados(LeJson(Requisita(
      cfg, "GET", cfg.Url + QStringLiteral("/api/v1/boletos") + QStringLiteral("?IdIntegracao=") + ids.join(QLatin1Char(',')), nullptr)));
  QStringList pedidos;
  // Only the slips of these titles are asked for: an answer that names another id found nothing.
  for (const QJsonValue& v : dados.toArray()) {
    const QString id = Texto(v.toObject().value(QStringLiteral("idintegracao"))).trimmed();
    // Keeps the order of the answer and drops strangers and repeats: with a and b wanted, an
    // answer of b, x, b, a gives b, a.
    if (ids.contains(id) && !pedidos.contains(id)) pedidos << id;
  }
  if (pedidos.isEmpty()) return nadaAImprimir(QStringLiteral(": o serviço de boletos não encontrou os boletos registrados dos títulos."));
  // The loop that collected the ids left the dataset past its last row, so it goes back before the
  // print request is built from it.
  titulos.First();
  const QByteArray pedido = Ansi(MontaJSONImpressao(titulos, MapaImpressao(), pedidos));
  const QString protocolo =
      Protocolo(Requisita(cfg, "POST", cfg.Url + QStringLiteral("/api/v1/boletos/impressao/lote"), &pedido));
  TProgressoBoletoWeb::Etapa(QStringLiteral("Aguardando o PDF dos boletos..."));
  EsperaBoletoWeb(6000);
  const QByteArray pdf =
      Requisita(cfg, "GET", cfg.UrlImpressao + QStringLiteral("/api/v1/boletos/impressao/lote/") + protocolo, nullptr, kLimiteRespostaPdf);
  ConferePdf(pdf, QStringLiteral("dos boletos"));
  // The file of the previous batch is replaced as a whole; unbuffered, so that a write cut short
  // (a full disk) shows in the count written.
  QSaveFile arquivo(alvo);
  // The steps run in order and stop at the first failure. The target is replaced only by commit,
  // so after a failed open or write the previous file is still there.
  if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || arquivo.write(pdf) != pdf.size() || !arquivo.commit())
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(alvo, rtl::FileErrorReason(arquivo)));
  // Comes after the commit, when the whole file is in place under its final name. Only the action
  // "Print" passes true; any other text passes false.
  EntregaBoleto(alvo, acao == QLatin1String("Print"));
  return alvo;
}

}  // namespace collection
