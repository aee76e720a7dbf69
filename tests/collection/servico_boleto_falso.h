#pragma once
// The web slip service as the tests need it, on two loopback servers (the service and the print
// retrieval host): batch registration with success or failure bodies, the state query by one or
// several ids, the batch print request with a protocol or a failure text, and the PDF download
// from the second host. Every documented answer can be replaced by a status (400, 403, 500), a
// slow answer or a malformed body.
#include <QStringDecoder>
#include <QUrlQuery>
#include <set>

#include "tests/common/servidor_http_local.h"

struct TServicoBoletoFalso {
  enum class TRegistro { Sucesso, Falha, Status400, Status403, Status500, Lento, Malformado, IdHostil };
  TRegistro Registro = TRegistro::Sucesso;
  bool ImpressaoFalha = false;
  bool ConsultaVazia = false;
  bool ConsultaOutroId = false;   // the state query answers about another slip than the one asked
  QString Motivo = QStringLiteral("Conta do cedente recusada pelo banco");   // of a failed slip
  int AtrasoLentoMs = 3000;
  QByteArray Pdf = "%PDF-1.4\n% boleto do servico\n%%EOF\n";
  std::set<QString> Registrados;
  QStringList CorposRegistro;   // the registration bodies, read as windows-1252
  int Sequencia = 0;

  testkit::TServidorHttpLocal Servico, Impressao;

  TServicoBoletoFalso() {
    Servico.Responde = [this](const testkit::TRequisicaoHttp& r) { return Atende(r); };
    Impressao.Responde = [this](const testkit::TRequisicaoHttp& r) {
      if (r.Metodo == "GET" && r.Caminho.startsWith("/api/v1/boletos/impressao/lote/")) return testkit::TRespostaHttp{200, Pdf, "application/pdf"};
      return testkit::TRespostaHttp{404, "{}"};
    };
  }

  testkit::TRespostaHttp Atende(const testkit::TRequisicaoHttp& r) {
    const QByteArray caminho = r.Caminho.left(r.Caminho.indexOf('?') < 0 ? r.Caminho.size() : r.Caminho.indexOf('?'));
    if (r.Metodo == "POST" && caminho == "/api/v1/boletos/lote") {
      QStringDecoder ansi("windows-1252");
      CorposRegistro << QString(ansi.decode(r.Corpo));
      switch (Registro) {
        case TRegistro::Status400: return {400, R"({"_mensagem":"Campos obrigatórios não informados"})"};
        case TRegistro::Status403: return {403, R"({"_mensagem":"Proibido"})"};
        case TRegistro::Status500: return {500, R"({"_mensagem":"Erro interno"})"};
        case TRegistro::Lento: return {200, R"({"_dados":{"_sucesso":[],"_falha":[]}})", "application/json", AtrasoLentoMs};
        case TRegistro::Malformado: return {200, R"({"_dados": {"_sucesso": [)"};
        case TRegistro::Falha:
          return {200, QString::fromUtf8(R"({"_dados":{"_sucesso":[],"_falha":[{"_erro":{"erros":{"CedenteContaNumero":"N\u00famero inv\u00e1lido \"12\""}}}]}})").toUtf8()};
        case TRegistro::IdHostil:
          return {200, R"({"_dados":{"_sucesso":[{"idintegracao":"../../etc/passwd","situacao":"SALVO"}],"_falha":[]}})"};
        case TRegistro::Sucesso: {
          const QString id = QStringLiteral("Ab-%1_x").arg(++Sequencia);
          Registrados.insert(id);
          return {200, QStringLiteral(R"({"_dados":{"_sucesso":[{"idintegracao":"%1","situacao":"SALVO"}],"_falha":[]}})").arg(id).toUtf8()};
        }
      }
    }
    if (r.Metodo == "GET" && caminho == "/api/v1/boletos") {
      const QUrlQuery q(QString::fromUtf8(r.Caminho.mid(r.Caminho.indexOf('?') + 1)));
      const QString ids = q.hasQueryItem(QStringLiteral("IdIntegracao")) ? q.queryItemValue(QStringLiteral("IdIntegracao"))
                                                                          : q.queryItemValue(QStringLiteral("idIntegracao"));
      QStringList itens;
      if (!ConsultaVazia)
        for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
          if (Registrados.count(id))
            itens << QStringLiteral(R"({"idintegracao":"%1","situacao":"%2","motivo":"%3"})")
                         .arg(ConsultaOutroId ? QStringLiteral("Zz-99_outro") : id,
                              ImpressaoFalha ? QStringLiteral("FALHA") : QStringLiteral("EMITIDO"), Motivo);
      return {200, (QStringLiteral(R"({"_status":"sucesso","_dados":[)") + itens.join(QLatin1Char(',')) + QStringLiteral("]}")).toUtf8()};
    }
    if (r.Metodo == "POST" && caminho == "/api/v1/boletos/impressao/lote") {
      if (ImpressaoFalha) return {200, R"({"_status":"FALHA","_mensagem":"Boleto com falha"})"};
      return {200, R"({"_status":"sucesso","_dados":{"situacao":"PROCESSANDO","protocolo":"P7x-91"}})"};
    }
    return {404, "{}"};
  }
};
