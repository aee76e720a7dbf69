// Issuing a department's slips in one call, as the clerk waits for it: 1,000 titles, each taking its
// our-number, mapped, rendered, stored and queued for e-mail with its PDF attached, then the call's
// files merged into one. On the embedded database and, when the tests have one
// (KOLVA_TEST_POSTGRESQL), on a PostgreSQL server (the wall time then holds the server's share).
// Printed per engine: the first call, the best of the repeats, the peak memory of a call, and the
// plainest raw loop beside them (the same PDFs rendered and the same rows written with no window).
// Goal: under 10 s and under 300 MB on either engine. Short form (CI): 5 slips, one repeat.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "bankslip/forms/boleto.h"
#include "bench/common/curto.h"
#include "bench/common/relogio.h"
#include "bench/common/servidor.h"
#include "collection/u_edoc_impressao_boleto.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "erpdb/on_server.h"
#include "platform/db/database.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "bench/common/sql.h"
#include "tests/common/pg_test_db.h"

namespace {

constexpr int kPrimeiro = 200000;   // the key of the benchmark's first title

// The process's peak resident memory since the last call of ZeraPico, in MB.
double PicoMemoria() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& linha : f.readAll().split('\n'))
    if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}
void ZeraPico() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// n titles copied from the demo's title 1000 (bank 237, client 1); company 1 mails its slips and
// client 1 has two financial addresses, so every slip is queued with its attachment.
void Prepara(db::TDatabase& base, int n) {
  Executa(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = '12345' WHERE SEQUENCIAL_CONTA_CORRENTE = 1"));
  Executa(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 1 WHERE CODIGO_EMPRESA = 1"));
  Executa(QStringLiteral("UPDATE KOLVA_FIN.CLIENTE SET ID_ENTIDADE = 11 WHERE CODIGO_CLIENTE = 1"));
  base.StartTransaction();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
      "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
      "DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO_APROVACAO, ORIGEM, MANUAL) "
      "SELECT :S, 'B' || :S, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, "
      "CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO + MOD(:S, 30), VALOR + MOD(:S, 100), MULTA, "
      "MORA_DIARIA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, 'A', 'D', 1 FROM KOLVA_FIN.TITULO_RECEBER "
      "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
  for (int i = 0; i < n; ++i) {
    q.ParamByName(QStringLiteral("S")).SetAsInteger(kPrimeiro + i);
    q.ExecSQL();
  }
  base.Commit();
  LimpaClausulaIn(10);
  for (int i = 0; i < n; ++i) InsereClausulaIn(10, kPrimeiro + i);
}

struct TChamada {
  double parede = 0, processador = 0, memoria = 0;
  double servidor = -1;   // the server's processor time (negative on the embedded engine)
  unsigned long long idas = 0;   // round trips to the server (0 on the embedded engine)
  bool ok = false;
};

// One issuing call over the n titles; the merged file and the slip files it wrote are removed.
TChamada Emite(db::TDatabase& base, int n) {
  const long long boletosAntes = Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO"));
  const long long avisosAntes = Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO_ANEXO"));
  QString juntado;
  ui::Seams().Shell = [&](const ui::TShellCall& c) {
    juntado = c.File;
    return true;
  };
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  janela->Imprimir = 0;
  const QDateTime inicio = QDateTime::currentDateTime().addSecs(-1);
  ZeraPico();
  TChamada r;
  const unsigned long long idasAntes = db::pg::ServerRequests(base.engine());
  const bool noServidor = idasAntes > 0;
  const double servidorAntes = noServidor ? ProcessadorServidor() : -1;
  Relogio relogio;
  r.ok = janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, std::floor(rtl::Now()), QString(), true, true, false);
  r.parede = relogio.Parede();
  r.processador = relogio.Processador();
  r.idas = db::pg::ServerRequests(base.engine()) - idasAntes;
  if (servidorAntes >= 0) r.servidor = ProcessadorServidor() - servidorAntes;
  r.memoria = PicoMemoria();
  ui::FreeAndNil(janela);
  ui::Seams().Shell = nullptr;
  const long long boletos = Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO")) - boletosAntes;
  const long long anexos = Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO_ANEXO")) - avisosAntes;
  if (!r.ok || juntado.isEmpty() || boletos != n || anexos != n) {
    std::fprintf(stderr, "the call failed: %lld slips stored, %lld attachments queued of %d, merged file '%s'\n", boletos, anexos, n,
                 juntado.toLocal8Bit().constData());
    r.ok = false;
  } else if (QFileInfo(juntado).size() < 1000LL * n) {
    std::fprintf(stderr, "the merged file is too small (%lld bytes)\n", static_cast<long long>(QFileInfo(juntado).size()));
    r.ok = false;
  }
  QFile::remove(juntado);
  for (const QFileInfo& i : QDir(bankslip::PastaBoletos()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
    if (i.lastModified() >= inicio) QFile::remove(i.absoluteFilePath());
  return r;
}

// The plainest loop beside it: the stored slip's PDF rendered n times and n rows of its size written
// in one transaction, with no window, no our-number and no e-mail.
double LacoCru(db::TDatabase& base, int n) {
  // The slip title of one title issued first (so that it is filled as the issuing fills it).
  LimpaClausulaIn(10);
  InsereClausulaIn(10, kPrimeiro);
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  janela->Imprimir = 0;
  ui::Seams().Shell = [](const ui::TShellCall& c) {
    QFile::remove(c.File);
    return true;
  };
  janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, std::floor(rtl::Now()), QString(), true, false, false);
  ui::Seams().Shell = nullptr;
  auto& t = const_cast<bankslip::TztTitulo&>(*janela->ztBoleto());
  Relogio relogio;
  QByteArray pdf;
  for (int i = 0; i < n; ++i) {
    QString mensagem;
    const QString arquivo = bankslip::GerarPDF(t, QStringLiteral("X"), QStringLiteral("M"), mensagem);
    QFile f(arquivo);
    if (f.open(QIODevice::ReadOnly)) pdf = f.readAll();
    f.close();
    QFile::remove(arquivo);
  }
  base.StartTransaction();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("INSERT INTO KOLVA.NOTIFICACAO_ANEXO_CRU (ID, CONTEUDO) VALUES (:ID, :CONTEUDO)"));
  for (int i = 0; i < n; ++i) {
    q.ParamByName(QStringLiteral("ID")).SetAsInteger(i);
    q.ParamByName(QStringLiteral("CONTEUDO")).SetAsBlob(pdf);
    q.ExecSQL();
  }
  base.Commit();
  const double s = relogio.Parede();
  ui::FreeAndNil(janela);
  return s;
}

bool Rodadas(db::TDatabase& base, const char* onde) {
  const int n = Tamanho(1000, 5);
  const int repeticoes = Tamanho(3, 1);
  Prepara(base, n);
  TChamada primeira = Emite(base, n);
  TChamada melhor = primeira;
  double memoria = primeira.memoria;
  bool ok = primeira.ok;
  for (int k = 0; k < repeticoes; ++k) {
    const TChamada c = Emite(base, n);
    ok = ok && c.ok;
    memoria = std::max(memoria, c.memoria);
    if (c.parede < melhor.parede) melhor = c;
  }
  Executa(QStringLiteral("CREATE TABLE KOLVA.NOTIFICACAO_ANEXO_CRU (ID NUMBER(10), CONTEUDO BLOB)"));
  const double cru = LacoCru(base, n);
  // The wall time beyond the processor's is what the call waited for: the disk's syncs on the
  // embedded file, the server's share and its round trips on the server (whose own processor time
  // is shown beside it when the server runs on this machine).
  auto servidor = [](const TChamada& c) {
    return c.servidor < 0 ? QByteArray() : QByteArray(", server cpu ") + QByteArray::number(c.servidor, 'f', 2) + " s";
  };
  std::printf("%s: issuing, storing and e-mailing %d slips, merged: first %.2f s (cpu %.2f s, waiting %.2f s%s), best of %d %.2f s "
              "(cpu %.2f s, waiting %.2f s%s), %.1f round trips a slip, peak memory %.0f MB; raw loop (render + write rows) %.2f s "
              "(goal 10 s wall, 300 MB)%s\n",
              onde, n, primeira.parede, primeira.processador, std::max(0.0, primeira.parede - primeira.processador),
              servidor(primeira).constData(), repeticoes, melhor.parede, melhor.processador,
              std::max(0.0, melhor.parede - melhor.processador), servidor(melhor).constData(),
              static_cast<double>(melhor.idas) / n, memoria, cru, MarcaAlvo(melhor.parede >= 10.0 || memoria >= 300));
  std::fflush(stdout);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::EnsureQApplication();
  bool ok = true;
  {
    // A database file, as an installation has it (the stored slips are then not the process's memory).
    QTemporaryDir pasta;
    sqlite3* handle = erpdb::Open(pasta.filePath(QStringLiteral("erp.db")));
    erpdb::SetCompany(handle, rtl::Variant(1));
    auto base = std::make_unique<db::TDatabase>();
    base->SetDatabaseName(QStringLiteral("Data_Base"));
    base->SetHandle(handle);
    ok = Rodadas(*base, "embedded") && ok;
    base.reset();
    erpdb::Close(handle);
  }
  if (!kolvatest::ServerUri().isEmpty()) {
    kolvatest::PgTestDatabase servidor;
    erpdb::OpenServer(servidor.uri());
    auto base = std::make_unique<db::TDatabase>();
    base->SetDatabaseName(QStringLiteral("Data_Base"));
    base->Params.SetValues(QStringLiteral("DATABASE FILE"), servidor.uri());
    base->Open();
    erpdb::SetCompany(base->engine(), rtl::Variant(1));
    ok = Rodadas(*base, "server") && ok;
    base.reset();
  }
  return ok ? 0 : 1;
}
