// The host's start as a desk meets it: the host program started anew (a process of its own) on an
// ERP database that is already there, until the contract list is open and the program leaves
// (--non-modal --quit-after-contract). On each engine the first start after the database was built
// beside the best of the repeats: wall time (the server's share in it) and the host process's own
// processor time; on the server also the statements the server ran for a start and on how many
// connections, read from the server's log when the benchmark may turn the statements' log on for its
// database and read that log (the test command's throw-away cluster); beside it the plainest start:
// the version call of one connection, the one statement every connection sends. Targets: a start
// under 1 s, at most 30 statements.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "bench/common/base_erp.h"
#include "bench/common/curto.h"
#include "tests/common/pg_test_db.h"

namespace {

struct Partida {
  bool ok = false;
  double parede = 0, processador = 0;
};

double ProcessadorDosFilhos() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One start of the host program on `db` (a file or a server's URI).
Partida Inicia(const QString& db) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (!env.contains(QStringLiteral("KOLVA_ROLE_PASSWORD"))) env.insert(QStringLiteral("KOLVA_ROLE_PASSWORD"), QStringLiteral("teste"));
  p.setProcessEnvironment(env);
  const double antes = ProcessadorDosFilhos();
  QElapsedTimer relogio;
  relogio.start();
  p.start(QStringLiteral(KOLVA_HOST_PATH), {QStringLiteral("--module"), QStringLiteral(KOLVA_MODULE_PATH), QStringLiteral("--db"), db,
                                            QStringLiteral("--non-modal"), QStringLiteral("--quit-after-contract")});
  Partida r;
  r.ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  r.parede = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
  r.processador = ProcessadorDosFilhos() - antes;
  if (!r.ok) std::fprintf(stderr, "the host's start failed: %s%s\n", p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
  return r;
}

// The server's log as the administrator's connection finds it: the file the server writes its
// standard error to (a cluster started with pg_ctl -l FILE on this machine); "" when it cannot be
// read from here.
QString LogDoServidor() {
  PGconn* c = PQconnectdb(kolvatest::AdminServerUri().toUtf8().constData());
  QString pasta;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, "SELECT current_setting('data_directory')");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) pasta = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  PQfinish(c);
  QFile pid(pasta + QStringLiteral("/postmaster.pid"));
  if (pasta.isEmpty() || !pid.open(QIODevice::ReadOnly)) return {};
  const QByteArray numero = pid.readLine().trimmed();
  const QFileInfo saida(QStringLiteral("/proc/%1/fd/2").arg(QString::fromLatin1(numero)));
  const QString arquivo = saida.symLinkTarget();
  return QFileInfo(arquivo).isFile() && QFileInfo(arquivo).isReadable() ? arquivo : QString();
}

// The statements the server logged from `desde` on (bytes of the log) and on how many connections.
struct Contagem {
  int comandos = 0, conexoes = 0;
};
Contagem ContaNoLog(const QString& log, qint64 desde) {
  QFile f(log);
  Contagem c;
  if (!f.open(QIODevice::ReadOnly) || !f.seek(desde)) return c;
  QSet<QByteArray> processos;
  while (!f.atEnd()) {
    const QByteArray linha = f.readLine();
    if (!linha.contains("LOG:  statement: ") && !linha.contains("LOG:  execute ")) continue;
    ++c.comandos;
    const int a = linha.indexOf('['), b = linha.indexOf(']');
    if (a >= 0 && b > a) processos.insert(linha.mid(a, b - a));
  }
  c.conexoes = static_cast<int>(processos.size());
  return c;
}

// The plainest start: one connection that sends the version call and leaves.
double Simples(const QString& uri) {
  QElapsedTimer relogio;
  relogio.start();
  PGconn* c = PQconnectdb(uri.toUtf8().constData());
  PQclear(PQexec(c, "SELECT kolva_ora.version()"));
  PQfinish(c);
  return static_cast<double>(relogio.nsecsElapsed()) / 1e9;
}

bool Mede(Motor motor, int repeticoes) {
  QTemporaryDir pasta;
  std::unique_ptr<kolvatest::PgTestDatabase> servidor;
  QString db, construcao;
  if (motor == Motor::Embutido) {
    db = construcao = pasta.filePath(QStringLiteral("demo.db"));
  } else {
    servidor = std::make_unique<kolvatest::PgTestDatabase>(kolvatest::Dono::Erp);
    db = servidor->uri();
    construcao = servidor->ownerUri();
  }
  // the database is built by the first start (the owner's on the server), which is not measured
  if (!Inicia(construcao).ok) return false;
  QString log;
  if (motor == Motor::Servidor) {
    log = LogDoServidor();
    if (!log.isEmpty()) kolvatest::AdminSql("ALTER DATABASE " + servidor->name() + " SET log_statement = 'all'");
  }
  const qint64 inicioLog = log.isEmpty() ? 0 : QFileInfo(log).size();
  const Partida primeira = Inicia(db);
  if (!primeira.ok) return false;
  const Contagem contagem = log.isEmpty() ? Contagem{} : ContaNoLog(log, inicioLog);
  Partida melhor;
  melhor.parede = melhor.processador = 1e9;
  for (int k = 0; k < repeticoes; ++k) {
    const Partida p = Inicia(db);
    if (!p.ok) return false;
    melhor.parede = std::min(melhor.parede, p.parede);
    melhor.processador = std::min(melhor.processador, p.processador);
  }
  std::printf("host start, %s: first %.3f s (host processor %.3f s), best of %d %.3f s (host processor %.3f s)%s\n", NomeMotor(motor),
              primeira.parede, primeira.processador, repeticoes, melhor.parede, melhor.processador,
              MarcaAlvo(AcimaDoAlvo(melhor.parede, 1.0)));
  if (motor == Motor::Servidor) {
    if (log.isEmpty())
      std::printf("host start, server: statements not counted (the server's log cannot be read from here)\n");
    else
      std::printf("host start, server: %d statements on %d connections (goal: at most 30)%s\n", contagem.comandos, contagem.conexoes,
                  MarcaAlvo(contagem.comandos > 30));
    double simples = 1e9;
    for (int k = 0; k < repeticoes + 1; ++k) simples = std::min(simples, Simples(db));
    std::printf("host start, server: plainest start (one connection, its version call) %.4f s\n", simples);
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int repeticoes = Tamanho(5, 2);
  bool ok = true;
  for (Motor m : Motores()) ok = Mede(m, repeticoes) && ok;
  return ok ? 0 : 1;
}
