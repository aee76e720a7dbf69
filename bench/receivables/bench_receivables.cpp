// The titles receivable list with 10,000 open titles not yet due: the time from creating the list to
// the list shown with its rows (the show step runs the search), offscreen, on each engine. Goal on
// the embedded engine: under 0.3 s (processor time of the best round; the wall clock of a shared
// machine is printed beside it); on the server: under 0.5 s of wall time (which holds the server's
// share), with the first opening beside the best repeat and the round trips of one opening.
#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include "core/u_kolva.h"
#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/common/base_erp.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "receivables/u_titulo_receber_novo.h"
#include "bench/common/curto.h"
#include "bench/common/primeira.h"
#include "bench/common/relogio.h"

// One opening of the list, shown with its first search (its own function, so that callgrind's
// --toggle-collect='AbreLista*' measures the rounds only).
[[gnu::noinline]] void AbreLista(QApplication& app) {
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->Show();
  app.processEvents();
}

namespace {

bool Mede(QApplication& app, Motor motor, const char* programa) {
  // On the embedded engine a database file, which a fresh process opens for its first opening.
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("erp.db"));
  BaseErp erp(motor, true, arquivo);
  db::TDatabase* base = erp.base.get();

  // 10,000 open titles of companies 1 and 2, in reais and dollars, some with slips and some with the
  // problems of a slip attempt (the list counts both for every row).
  const int n = Tamanho(10000, 100);
  base->StartTransaction();
  {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, "
        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, MANUAL) "
        "VALUES (:S, :N, :E, :E, :C, 6, 1, 1, :I, TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) + :D, TRUNC(SYSDATE) + :D, 1000, 0, 'D', 1)"));
    db::TQuery b;
    b.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
                                 "NOME_ARQUIVO, ORIGEM) VALUES (:B, :S, 'boleto.pdf', 'M')"));
    db::TQuery p;
    p.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, "
                                 "SEQUENCIAL_TITULO_RECEBER, MENSAGEM) VALUES (:P, :S, 'Sacado sem CEP')"));
    for (int i = 0; i < n; ++i) {
      const int s = 100000 + i;
      q.ParamByName(QStringLiteral("S")).SetAsInteger(s);
      q.ParamByName(QStringLiteral("N")).SetAsString(QStringLiteral("B%1").arg(i));
      q.ParamByName(QStringLiteral("E")).SetAsInteger(1 + i % 2);
      q.ParamByName(QStringLiteral("C")).SetAsInteger(1 + i % 4);
      q.ParamByName(QStringLiteral("I")).SetAsInteger(i % 10 == 0 ? 2 : 1);
      q.ParamByName(QStringLiteral("D")).SetAsInteger(1 + i % 300);
      q.ExecSQL();
      if (i % 5 == 0) {
        b.ParamByName(QStringLiteral("B")).SetAsInteger(s);
        b.ParamByName(QStringLiteral("S")).SetAsInteger(s);
        b.ExecSQL();
      } else if (i % 5 == 1) {
        p.ParamByName(QStringLiteral("P")).SetAsInteger(s);
        p.ParamByName(QStringLiteral("S")).SetAsInteger(s);
        p.ExecSQL();
      }
    }
  }
  base->Commit();
  erp.Assenta();

  if (qEnvironmentVariableIsSet("KOLVA_BENCH_PARTES")) {
    // Where the time goes: the statement alone, and without each group of server functions.
    const QString sql = SqlTituloReceber();
    auto mede = [&](const char* nome, QString texto) {
      db::TQuery q;
      q.SQL.SetText(AlternaTrechoTexto(texto, MarcasCriterio(), false));
      for (const char* p : {"ABERTO", "VENCIDO", "LIQUIDADO", "USUARIO", "GERADO"}) q.ParamByName(QString::fromLatin1(p)).SetAsString(QStringLiteral("S"));
      q.ParamByName(QStringLiteral("CHAVE")).SetAsInteger(0);
      q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(0);
      q.ParamByName(QStringLiteral("HOJE")).SetAsDateTime(45000);
      QElapsedTimer t;
      t.start();
      q.Open();
      std::printf("%s: %d rows in %.3f s\n", nome, q.RecordCount(), t.nsecsElapsed() / 1e9);
    };
    mede("statement", sql);
    QString semIndice = sql;
    semIndice.replace(QStringLiteral("KOLVA_FIN.VALOR_INDICE("), QStringLiteral("NVL("));
    mede("without index values", semIndice);
    QString semPacote = sql;
    semPacote.replace(QRegularExpression(QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.[A-Z_]+\\(")), QStringLiteral("COALESCE(0, "));
    mede("without title packages", semPacote);
    semPacote.replace(QStringLiteral("KOLVA_FIN.VALOR_INDICE("), QStringLiteral("NVL("));
    semPacote.replace(QStringLiteral("KOLVA_FIN.VALOR_TITULO_LUCRO_PERDA("), QStringLiteral("NVL("));
    mede("without any server function", semPacote);
  }
  Melhor melhor;
  int linhas = 0;
  double primeira = 0;
  unsigned long long idas = 0;
  for (int rodada = 0; rodada < 5; ++rodada) {
    const unsigned long long antes = erp.Idas();
    Relogio relogio;
    AbreLista(app);
    const double s = relogio.Parede(), cpu = relogio.Processador();
    melhor.Anota(relogio);
    if (rodada == 0) primeira = s;
    idas = erp.Idas() - antes;
    linhas = F_Titulo_Receber_Novo->Q_Titulo_Receber->RecordCount();
    std::printf("%s, round %d: list opened with %d titles in %.3f s (processor %.3f s), %llu round trips\n", NomeMotor(motor),
                rodada + 1, linhas, s, cpu, idas);
    TF_Titulo_Receber_Novo* l = F_Titulo_Receber_Novo;
    delete l;
  }
  const bool servidor = motor == Motor::Servidor;
  if (servidor) {
    std::printf("titles receivable list on the server engine, %d rows: first %.3f s, best %.3f s (processor %.3f s), %llu round "
                "trips (goal 0.500 s wall)%s\n",
                linhas, primeira, melhor.parede, melhor.processador, idas, MarcaAlvo(melhor.parede >= 0.5));
    return true;
  }
  const PrimeiraAbertura p = MedePrimeira(programa, arquivo);
  std::printf("titles receivable list on the embedded engine, %d rows: first opening (fresh process) %.3f s (processor %.3f s), "
              "best %.3f s (processor %.3f s) (goal 0.300 s processor)%s\n",
              linhas, p.parede, p.processador, melhor.parede, melhor.processador,
              MarcaAlvo(!p.Medida() || p.processador >= 0.3 || melhor.processador >= 0.3));
  return p.Medida();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (MedeAPrimeiraSePedida(argc, argv, [&] { AbreLista(app); }, [] { delete F_Titulo_Receber_Novo; })) return 0;
  bool ok = true;
  for (Motor m : Motores()) ok = Mede(app, m, argv[0]) && ok;
  return ok ? 0 : 1;
}
