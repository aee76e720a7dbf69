// The titles payable list with 1,000 and 10,000 open titles: the time from creating the list to the
// list shown with its rows (the show step runs the search with its server functions), offscreen,
// against a plain read of the same rows. Goal: under 0.3 s for 10,000 (processor time of the best
// round; the wall clock of a shared machine is printed beside it), and a cost per row that does not
// grow with the number of titles. On the server (when there is one) the same, judged by the wall
// time (which holds the server's share, goal 0.5 s), the first opening beside the best and the round
// trips of one opening.
#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>

#include "bench/common/base_erp.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "bench/common/curto.h"
#include "bench/common/primeira.h"
#include "bench/common/relogio.h"

namespace {

void Insere(db::TDatabase& base, int de, int ate) {
  base.StartTransaction();
  db::TQuery t;
  t.SQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
      "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
      "DATA_VENCIMENTO, VALOR, VALOR_PAGO, MULTA, MORA_DIARIA, SITUACAO_APROVACAO, USUARIO_CRIACAO) "
      "VALUES (:S, 1, 1, 6, 1, :N, '.', 'D', :I, TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) + :D, TRUNC(SYSDATE) + :D, 1000, 0, 10, 0.5, 'N', 'KOLVA')"));
  for (int i = de; i < ate; ++i) {
    t.ParamByName(QStringLiteral("S")).SetAsInteger(200000 + i);
    t.ParamByName(QStringLiteral("N")).SetAsString(QStringLiteral("B-%1").arg(i));
    t.ParamByName(QStringLiteral("I")).SetAsInteger(i % 10 == 0 ? 2 : 1);
    t.ParamByName(QStringLiteral("D")).SetAsInteger(1 + i % 60);
    t.ExecSQL();
  }
  base.Commit();
}

// Best of five: the list created and shown, its rows counted; the first opening's wall time and the
// round trips of an opening.
Melhor AbreLista(QApplication& app, const BaseErp& erp, int& linhas, double& primeira, unsigned long long& idas) {
  Melhor melhor;
  for (int rodada = 0; rodada < 5; ++rodada) {
    const unsigned long long antes = erp.Idas();
    Relogio relogio;
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
    F_Titulo_Pagar->Show();
    app.processEvents();
    melhor.Anota(relogio);
    if (rodada == 0) primeira = relogio.Parede();
    idas = erp.Idas() - antes;
    linhas = F_Titulo_Pagar->Q_TituloPagar->RecordCount();
    delete F_Titulo_Pagar;
  }
  return melhor;
}

double LeituraSimples() {
  double melhor = 1e9;
  for (int rodada = 0; rodada < 3; ++rodada) {
    Relogio relogio;
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT * FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.DATA_BAIXA IS NULL AND T.DATA_VENCIMENTO >= TRUNC(SYSDATE)"));
    q.Open();
    melhor = std::min(melhor, relogio.Processador());
  }
  return melhor;
}

bool Mede(QApplication& app, Motor motor, const char* programa) {
  // On the embedded engine a database file, which a fresh process opens for its first opening.
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("erp.db"));
  BaseErp erp(motor, true, arquivo);
  db::TDatabase* base = erp.base.get();

  int linhas1 = 0, linhas2 = 0;
  double primeira1 = 0, primeira2 = 0;
  unsigned long long idas1 = 0, idas2 = 0;
  Insere(*base, 0, 1000);
  erp.Assenta();
  const Melhor m1 = AbreLista(app, erp, linhas1, primeira1, idas1);
  const double r1 = LeituraSimples();
  Insere(*base, 1000, Tamanho(10000, 100));
  erp.Assenta();
  const Melhor m2 = AbreLista(app, erp, linhas2, primeira2, idas2);
  const double r2 = LeituraSimples();
  if (motor == Motor::Servidor) {
    // the desk waits for the wall time, the server's share in it
    for (const auto& [linhas, m, primeira, idas] : {std::tuple{linhas1, m1, primeira1, idas1}, std::tuple{linhas2, m2, primeira2, idas2}})
      std::printf("server, %d titles: first %.3f s, best %.3f s (processor %.3f s), %llu round trips\n", linhas, primeira, m.parede,
                  m.processador, idas);
    std::printf("bench_payables on the server engine: best %.3f s for %d titles (goal < 0.500 s wall)%s\n", m2.parede, linhas2,
                MarcaAlvo(m2.parede >= 0.5));
    return true;
  }
  const double t1 = m1.processador, t2 = m2.processador;
  const double porLinha1 = t1 / linhas1 * 1e6, porLinha2 = t2 / linhas2 * 1e6;
  std::printf("%d titles: %.3f s (processor %.3f s, %.1f us a row), plain read %.3f s, ratio %.1f\n", linhas1, m1.parede, t1, porLinha1,
              r1, t1 / r1);
  std::printf("%d titles: %.3f s (processor %.3f s, %.1f us a row), plain read %.3f s, ratio %.1f\n", linhas2, m2.parede, t2, porLinha2,
              r2, t2 / r2);
  const PrimeiraAbertura p = MedePrimeira(programa, arquivo);
  std::printf("bench_payables: first opening (fresh process) %.3f s (processor %.3f s), best %.3f s (processor %.3f s) for %d "
              "titles (goal < 0.300 s); cost per row %s%s\n",
              p.parede, p.processador, m2.parede, t2, linhas2, porLinha2 <= porLinha1 * 1.5 ? "flat" : "grows",
              MarcaAlvo(!p.Medida() || p.processador >= 0.3 || t2 >= 0.3 || porLinha2 > porLinha1 * 1.5));
  return p.Medida();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto abre = [&] {
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
    F_Titulo_Pagar->Show();
    app.processEvents();
  };
  if (MedeAPrimeiraSePedida(argc, argv, abre, [] { delete F_Titulo_Pagar; })) return 0;
  bool ok = true;
  for (Motor m : Motores()) ok = Mede(app, m, argv[0]) && ok;
  return ok ? 0 : 1;
}
