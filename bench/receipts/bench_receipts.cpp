// Settling 1,000 marked titles of one kind: the time of "&Baixar" from the press to the work rows
// written (kind "C", whose cheque window is not opened by this build), on each engine (the server's
// share in the wall time), the first press beside the best and the round trips of a press. Target:
// under 2 s.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "bench/common/base_erp.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "receivables/u_recebimento_titulo.h"
#include "bench/common/curto.h"

namespace {

void Mede(Motor motor) {
  BaseErp erp(motor);
  db::TDatabase* base = erp.base.get();

  const int n = Tamanho(1000, 20);
  base->StartTransaction();
  {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, VALOR_RECEBIDO, ORIGEM, MANUAL) "
        "VALUES (:S, :N, 1, 1, 3, 1, 1, 1, TRUNC(SYSDATE) - 40, TRUNC(SYSDATE) + :D, TRUNC(SYSDATE) + :D, 500, 2, 0.5, 0, 0, 0, 0, 'D', 1)"));
    for (int i = 0; i < n; ++i) {
      q.ParamByName(QStringLiteral("S")).SetAsInteger(200000 + i);
      q.ParamByName(QStringLiteral("N")).SetAsString(QStringLiteral("L%1").arg(i));
      q.ParamByName(QStringLiteral("D")).SetAsInteger(i % 60 - 30);   // half of them overdue
      q.ExecSQL();
    }
  }
  base->Commit();

  // Kind "C" opens the cheque window once the work rows are written: the benchmark closes it at once.
  ui::Seams().ModalRun = [](ui::TForm& f) { f.AbortModal(ui::mrCancel); };
  ui::Seams().MessageBox = [](const ui::TMessageBox& b) {
    std::fprintf(stderr, "box: %s\n", qPrintable(b.PlainText()));
    return (b.Buttons & ui::mbYes) ? ui::mrYes : ui::mrOk;
  };
  double melhor = 1e9, primeira = 0;
  unsigned long long idas = 0;
  for (int rodada = 0; rodada < 3; ++rodada) {
    F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(&ui::Application());
    TF_Recebimento_Titulo& w = *F_Recebimento_Titulo;
    w.Show();
    w.ComboBox1->SetItemIndex(2);
    w.ComboBox1Change(w.ComboBox1);
    w.Edit2->SetText(QStringLiteral("3"));
    w.b_pesquisaClick(w.b_pesquisa);
    w.Edit3->SetText(QStringLiteral("2"));
    w.Edit3Exit(w.Edit3);
    w.DBGrid1->SelectAll();
    const int marcados = w.DBGrid1->SelectedCount();
    const unsigned long long antes = erp.Idas();
    QElapsedTimer t;
    t.start();
    w.b_baixarClick(w.b_baixar);
    const double s = t.nsecsElapsed() / 1e9;
    idas = erp.Idas() - antes;
    if (rodada == 0) primeira = s;
    db::TQuery c;
    c.SQL.SetText(QStringLiteral("SELECT COUNT(*) FROM WORK_RECEBIMENTO WHERE ID_LIQUIDACAO = %1").arg(w.id_liquidacao));
    c.Open();
    std::printf("%s, round %d: %d marked, %lld work rows in %.3f s, %llu round trips\n", NomeMotor(motor), rodada + 1, marcados,
                static_cast<long long>(c.Fields(0).AsInteger()), s, idas);
    melhor = std::min(melhor, s);
    delete F_Recebimento_Titulo;
  }
  std::printf("settling %d marked titles on the %s engine: first %.3f s, best %.3f s, %llu round trips (target 2.000 s)%s\n", n,
              NomeMotor(motor), primeira, melhor, idas, MarcaAlvo(melhor >= 2.0));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (Motor m : Motores()) Mede(m);
  return 0;
}
