#pragma once
// A small HTTP/1.1 server on the loopback interface for tests of the parts that speak HTTP. It
// listens on a free port of 127.0.0.1, answers every request through the test's handler (status,
// body, an optional delay) and records each request as it arrived: method, path with query, the raw
// header lines and the body bytes. It runs on the test's own thread: a client that waits in an
// event loop (as the library's blocking requests do) lets it answer. An answer can also misbehave:
// the connection cut after a number of body bytes (a reset), or the bytes dripped one at a time.
//
//   testkit::TServidorHttpLocal servidor;
//   servidor.Responde = [](const testkit::TRequisicaoHttp& r) { return testkit::TRespostaHttp{200, "{}"}; };
//   ... servidor.Endereco() ...        // "http://127.0.0.1:<port>"
//   servidor.Requisicoes[0].Cabecalho("token-sh")
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace testkit {

struct TRequisicaoHttp {
  QByteArray Metodo;
  QByteArray Caminho;                  // path and query as sent
  QList<QByteArray> LinhasCabecalho;   // "name: value" as sent, without the line break
  QByteArray Corpo;
  // The value of a header (first one, name without regard to case), as it stood after the colon.
  QByteArray CabecalhoBruto(const QByteArray& nome) const {
    for (const QByteArray& l : LinhasCabecalho) {
      const int dois = l.indexOf(':');
      if (dois > 0 && l.left(dois).trimmed().toLower() == nome.toLower()) return l.mid(dois + 1);
    }
    return {};
  }
  QByteArray Cabecalho(const QByteArray& nome) const { return CabecalhoBruto(nome).trimmed(); }
};

struct TRespostaHttp {
  int Status = 200;
  QByteArray Corpo;
  QByteArray Tipo = "application/json";
  int AtrasoMs = 0;   // the answer is written after this delay (a slow service)
  int CortaAposBytes = -1;   // >= 0: the connection is reset after this many body bytes
  int GotejaMs = 0;          // > 0: one byte every this many milliseconds
  qint64 TamanhoAnunciado = -1;   // >= 0: the Content-Length sent instead of the body's own
};

class TServidorHttpLocal : public QObject {
 public:
  TServidorHttpLocal() {
    servidor_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = servidor_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Le(s); });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  ~TServidorHttpLocal() override { servidor_.close(); }

  QString Endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(servidor_.serverPort()); }
  quint16 Porta() const { return servidor_.serverPort(); }

  std::function<TRespostaHttp(const TRequisicaoHttp&)> Responde;
  std::vector<TRequisicaoHttp> Requisicoes;

 private:
  void Le(QTcpSocket* s) {
    QByteArray& b = buffers_[s];
    b += s->readAll();
    const int fim = b.indexOf("\r\n\r\n");
    if (fim < 0) return;
    const QList<QByteArray> linhas = b.left(fim).split('\n');
    TRequisicaoHttp r;
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    r.Metodo = primeira.value(0);
    r.Caminho = primeira.value(1);
    int tamanho = 0;
    for (int i = 1; i < linhas.size(); ++i) {
      QByteArray l = linhas[i];
      if (l.endsWith('\r')) l.chop(1);
      r.LinhasCabecalho << l;
    }
    tamanho = r.Cabecalho("Content-Length").toInt();
    if (b.size() < fim + 4 + tamanho) return;
    r.Corpo = b.mid(fim + 4, tamanho);
    buffers_.erase(s);
    Requisicoes.push_back(r);
    const TRespostaHttp resposta = Responde ? Responde(r) : TRespostaHttp{404, {}};
    QPointer<QTcpSocket> p(s);
    auto escreve = [p, resposta] {
      if (!p) return;
      QByteArray t = "HTTP/1.1 " + QByteArray::number(resposta.Status) + " Status\r\n";
      t += "Content-Type: " + resposta.Tipo + "\r\n";
      t += "Content-Length: " +
           QByteArray::number(resposta.TamanhoAnunciado >= 0 ? resposta.TamanhoAnunciado : resposta.Corpo.size()) + "\r\n";
      t += "Connection: close\r\n\r\n";
      if (resposta.CortaAposBytes >= 0) {
        p->write(t + resposta.Corpo.left(resposta.CortaAposBytes));
        p->flush();
        p->waitForBytesWritten(1000);
        p->abort();
        return;
      }
      if (resposta.GotejaMs > 0) {
        p->write(t);
        p->flush();
        auto resto = std::make_shared<QByteArray>(resposta.Corpo);
        auto* relogio = new QTimer(p);
        QObject::connect(relogio, &QTimer::timeout, p, [p, resto, relogio] {
          if (resto->isEmpty()) {
            relogio->stop();
            p->disconnectFromHost();
            return;
          }
          p->write(resto->left(1));
          p->flush();
          resto->remove(0, 1);
        });
        relogio->start(resposta.GotejaMs);
        return;
      }
      t += resposta.Corpo;
      p->write(t);
      p->flush();
      p->disconnectFromHost();
    };
    if (resposta.AtrasoMs > 0) QTimer::singleShot(resposta.AtrasoMs, this, escreve);
    else escreve();
  }

  QTcpServer servidor_;
  std::map<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace testkit
