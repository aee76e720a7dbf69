// The contract list with 10,000 contracts in the period: the time from creating the list to the
// list shown with its rows (the show step runs the search), offscreen, on each engine. Goal on the
// embedded engine: under 0.1 s (processor time of the best round; the wall clock of a shared machine
// is printed beside it); on the server: under 0.5 s of wall time (which holds the server's share),
// with the first opening beside the best repeat and the round trips of one opening.
#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "bench/common/base_erp.h"
#include "contracts/u_contrato.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "bench/common/curto.h"
#include "bench/common/relogio.h"
#include "bench/common/primeira.h"

// One opening of the list (its own function, so that callgrind's --toggle-collect='AbreLista*'
// measures the rounds only).
[[gnu::noinline]] void AbreLista(QApplication& app) {
  ui::Application().CreateForm(F_Contrato);
  F_Contrato->Show();
  app.processEvents();
}

namespace {

void Fecha() {
  TF_Contrato* l = F_Contrato;
  if (ui::Application().MainForm() == l) ui::Application().SetMainForm(nullptr);
  delete l;
}

bool Mede(QApplication& app, Motor motor, const char* programa) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("erp.db"));
  BaseErp erp(motor, true, arquivo);
  db::TDatabase* base = erp.base.get();

  // 10,000 contracts of company 1 in the last year, of every type, some with titles.
  const int n = Tamanho(10000, 50);
  base->StartTransaction();
  {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, DATA_VENCIMENTO, VALOR, "
        "CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA, CODIGO_INDICE, CODIGO_CONTA_CONTABIL) "
        "VALUES (:ID, :TIPO, 'Contrato de teste', TRUNC(SYSDATE) - :DIAS, TRUNC(SYSDATE) + 30, 1000, :FORN, :CLI, 1, 1, 102)"));
    db::TQuery t;
    t.SQL.SetText(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR, VALOR_JUROS, "
        "DATA_VENCIMENTO, VALOR_PAGO, ID_CONTRATO, SEQUENCIAL_ESPECIE_TITULO) VALUES (:S, 1, 'B', 500, 5, TRUNC(SYSDATE) - 1, 0, :ID, 1)"));
    for (int i = 0; i < n; ++i) {
      const int id = 1000 + i;
      const int tipo = 1 + i % 5;
      q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
      q.ParamByName(QStringLiteral("TIPO")).SetAsInteger(tipo);
      q.ParamByName(QStringLiteral("DIAS")).SetAsInteger(i % 360);
      if (tipo == 2) {
        q.ParamByName(QStringLiteral("FORN")).Clear();
        q.ParamByName(QStringLiteral("CLI")).SetAsInteger(1);
      } else {
        q.ParamByName(QStringLiteral("FORN")).SetAsInteger(1);
        q.ParamByName(QStringLiteral("CLI")).Clear();
      }
      q.ExecSQL();
      if (tipo == 1 && i % 10 == 0) {
        t.ParamByName(QStringLiteral("S")).SetAsInteger(100000 + i);
        t.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        t.ExecSQL();
      }
    }
  }
  base->Commit();

  Melhor melhor;
  double primeira = 0;
  int linhas = 0;
  unsigned long long idas = 0;
  for (int rodada = 0; rodada < 5; ++rodada) {
    const unsigned long long antes = erp.Idas();
    Relogio relogio;
    AbreLista(app);
    const double s = relogio.Parede(), cpu = relogio.Processador();
    melhor.Anota(relogio);
    linhas = F_Contrato->Q_Contrato->RecordCount();
    if (rodada == 0) primeira = s;
    idas = erp.Idas() - antes;
    std::printf("%s, round %d: list opened with %d contracts in %.3f s (processor %.3f s), %llu round trips\n", NomeMotor(motor),
                rodada + 1, linhas, s, cpu, idas);
    Fecha();
  }
  if (motor == Motor::Servidor) {
    std::printf("bench_contracts on the server engine: first %.3f s, best %.3f s (processor %.3f s), %llu round trips for %d "
                "contracts (goal 0.500 s wall)%s\n",
                primeira, melhor.parede, melhor.processador, idas, linhas, MarcaAlvo(melhor.parede >= 0.5));
    return true;
  }
  // The first round of this process also pays its one-time costs (the window system's fonts, the
  // first translation of the list's statement); the first opening in a fresh process on a database
  // file it never opened pays them all, as the clerk does.
  const PrimeiraAbertura p = MedePrimeira(programa, arquivo);
  std::printf("bench_contracts: first opening (fresh process) %.3f s (processor %.3f s), first round %.3f s, best %.3f s "
              "(processor %.3f s) for %d contracts (goal < 0.100 s)%s\n",
              p.parede, p.processador, primeira, melhor.parede, melhor.processador, linhas,
              MarcaAlvo(!p.Medida() || p.processador >= 0.1 || melhor.processador >= 0.1));
  return p.Medida();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (MedeAPrimeiraSePedida(argc, argv, [&] { AbreLista(app); }, Fecha)) return 0;
  bool ok = true;
  for (Motor m : Motores()) ok = Mede(app, m, argv[0]) && ok;
  return ok ? 0 : 1;
}
