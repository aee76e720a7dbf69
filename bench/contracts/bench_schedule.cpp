// A working-capital contract's schedule of 360 instalments generated from the contract window, with
// the interest of each instalment by the product's formula (one workbook file per instalment):
// the time of the generation button, offscreen, on each engine (the server's share in the wall time),
// the first generation beside the best of the repeats (each repeat after the window's own deletion of
// the schedule), the desk's own processor time and the round trips of a generation; beside it the
// plainest loop of the same writes (the instalments inserted in one transaction, then each one's
// interest written and committed on its own, by plain statements with no window). Target: under 3 s.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>

#include "bench/common/base_erp.h"
#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva_sys.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "bench/common/curto.h"
#include "bench/common/relogio.h"

namespace {

void exec(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.ExecSQL();
}

rtl::Variant one(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

int Planilhas() {
  return QDir(PastaTemporariaPrivada()).entryList({QStringLiteral("calculos_juros_cg*")}, QDir::Files).size();
}

bool Mede(Motor motor) {
  BaseErp erp(motor);

  const int n = Tamanho(360, 6);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TIPO_CONTRATO SET CODIGO_FORNECEDOR_TIT = 1, CODIGO_CONTA_CONTABIL_TIT = 105, "
                      "PREFIXO_DOCUMENTO_TIT = 'CG' WHERE ID_TIPO_CONTRATO = 4"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, "
                      "NUMERO_CONTA, NOME, ATIVA) VALUES (71, 7, 1, '778899', 'CONTA GIRO', 'S')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, DATA_VENCIMENTO, VALOR, "
                      "CODIGO_EMPRESA, CODIGO_INDICE, CODIGO_CONTA_CONTABIL, CAPITAL_CODIGO_BANCO, CAPITAL_CONTA_CORRENTE, "
                      "CAPITAL_DATA_CREDITO, CAPITAL_PRAZO, CAPITAL_TAXA, CAPITAL_JUROS, CAPITAL_JUROS_APROPRIAR, NUMERO_CONTRATO_BANCO, "
                      "VENCIMENTO_1A_PARCELA, ID_PRODUTO_FINANCEIRO) VALUES (60, 4, 'Capital de giro de 30 anos', TRUNC(SYSDATE) - 30, "
                      "TRUNC(SYSDATE) + 11000, 360000, 1, 1, 105, 237, 71, TRUNC(SYSDATE) - 30, %1, 0, 0, 0, 'CG-60', "
                      "TRUNC(SYSDATE) + 1, 201)")
           .arg(n));
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.VARIAVEL_CALCULO_CUSTO"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA) VALUES (77, 'CDI', 'CDI')"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET PRODUTO_FINANCEIRO_COD_INDICE = 77 WHERE CODIGO_EMPRESA = 1"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (77, TRUNC(SYSDATE), 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ROTINA_CALCULO (ID_ROTINA_CALCULO, NOME_ROTINA, FORMULA, FORMULA_VALIDA) VALUES (201, "
                      "'JUROS CDI', '=ROUND(SALDO_PRINCIPAL*(POWER(1+VALOR_CDI/100*PERCENTUAL_CDI/100,PERIODO_UTILIZACAO)-1),2)', 'S')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PRODUTO_FINANCEIRO (ID_PRODUTO_FINANCEIRO, DESCRICAO, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
                      "OPERACAO, INICIO_VIGENCIA, PERCENTUAL_CDI, SPREAD, ID_ROTINA_CALCULO, ATIVO) "
                      "VALUES (201, 'PRODUTO 201', 237, 71, 'CG', TO_DATE('01/01/2000', 'DD/MM/YYYY'), 100, 1.5, 201, 1)"));
  const char* variaveis[] = {"SALDO_PRINCIPAL", "VALOR_CDI", "PERCENTUAL_CDI", "PERIODO_UTILIZACAO"};
  for (int i = 0; i < 4; ++i)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.VARIAVEL_CALCULO_CUSTO (ID_VARIAVEL_CALCULO_CUSTO, OPERACAO, NOME, ORDEM) "
                        "VALUES (%1, 'CG', '%2', %1)")
             .arg(i + 1)
             .arg(QString::fromLatin1(variaveis[i])));

  // The boxes are answered (Yes to the generation question) and printed; the contract window runs
  // the generation once and closes.
  QStringList caixas;
  ui::Seams().MessageBox = [&](const ui::TMessageBox& b) {
    caixas << b.PlainText();
    return (b.Buttons & ui::mbYes) ? ui::mrYes : ui::mrOk;
  };
  // The rounds: the first generation, then each repeat after the window's deletion of the schedule.
  const int rodadas = Tamanho(3, 2);
  struct Rodada {
    double parede = -1, processador = 0;
    unsigned long long idas = 0;
  };
  std::vector<Rodada> medidas;
  bool gerado = false;
  ui::Seams().ModalRun = [&](ui::TForm& f) {
    if (f.objectName() != QLatin1String("F_Contrato_Detalhe") || gerado) {
      f.AbortModal(ui::mrCancel);
      return;
    }
    gerado = true;
    for (int r = 0; r < rodadas; ++r) {
      try {
        if (r > 0) F_Contrato_Detalhe->btnExcluirParcelas->Click();
        const unsigned long long antes = erp.Idas();
        const Relogio relogio;
        F_Contrato_Detalhe->btnGeraParcela->Click();
        medidas.push_back({relogio.Parede(), relogio.Processador(), erp.Idas() - antes});
      } catch (const std::exception& e) {
        std::printf("generation failed: %s\n", e.what());
        break;
      }
    }
    F_Contrato->Q_Contrato->Cancel();
    f.Close();
  };

  ui::Application().CreateForm(F_Contrato);
  F_Contrato->Show();
  if (!F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(60)})) {
    std::printf("bench_schedule: contract 60 not in the list\n");
    return false;
  }
  F_Contrato->B_Altera->Click();
  const int parcelas = static_cast<int>(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt());
  const double juros = one(QStringLiteral("SELECT SUM(VALOR_JUROS) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toFloat();
  const int arquivos = Planilhas();
  // (the questions of the generation and of the deletion are the rounds' own)
  for (const QString& c : caixas)
    if (!c.contains(QStringLiteral("Deseja Realmente"))) std::printf("box: %s\n", qPrintable(c.left(120)));
  TF_Contrato* l = F_Contrato;
  if (ui::Application().MainForm() == l) ui::Application().SetMainForm(nullptr);
  delete l;
  // the next engine's workbooks are counted afresh
  QDir privada(PastaTemporariaPrivada());
  for (const QString& f : privada.entryList({QStringLiteral("calculos_juros_cg*")}, QDir::Files)) privada.remove(f);

  // The plainest loop of the same writes on the same database: the instalments inserted in one
  // transaction, then each one's interest written and committed on its own.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60"));
  db::Engine& e = erp.base->engine();
  const unsigned long long antesCru = erp.Idas();
  const Relogio cru;
  e.startTransaction();
  for (int i = 1; i <= n; ++i)
    e.execute(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO_PARCELAS (ID_CONTRATO, NUMERO_PARCELA, DATA_VENCIMENTO, "
                             "VALOR_AMORTIZACAO, VALOR_PARCELA, LIQUIDACAO_AMORTIZACAO, LIQUIDACAO_JUROS) "
                             "VALUES (60, :N, TRUNC(SYSDATE) + :N * 30, 1000, 1000, 0, 0)"),
              {db::BoundParam{QStringLiteral("N"), rtl::Variant(i)}});
  e.commit();
  const db::ResultSet chaves =
      e.execute(QStringLiteral("SELECT ID_CONTRATO_PARCELAS FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60"), {});
  for (const auto& linha : chaves.rows) {
    e.startTransaction();
    e.execute(QStringLiteral("UPDATE KOLVA_FIN.CONTRATO_PARCELAS SET VALOR_JUROS = 5 WHERE ID_CONTRATO_PARCELAS = :ID"),
              {db::BoundParam{QStringLiteral("ID"), linha.front()}});
    e.commit();
  }
  const double paredeCru = cru.Parede(), processadorCru = cru.Processador();
  const unsigned long long idasCru = erp.Idas() - antesCru;

  if (medidas.empty()) {
    std::printf("bench_schedule on the %s engine: no generation ran%s\n", NomeMotor(motor), MarcaAlvo(true));
    return true;
  }
  for (size_t r = 0; r < medidas.size(); ++r)
    std::printf("%s, round %zu: %.3f s (desk %.3f s), %llu round trips\n", NomeMotor(motor), r + 1, medidas[r].parede,
                medidas[r].processador, medidas[r].idas);
  const Rodada& primeira = medidas.front();
  const Rodada* melhor = &medidas.front();
  for (const Rodada& m : medidas)
    if (m.parede < melhor->parede) melhor = &m;
  std::printf("bench_schedule on the %s engine: %d instalments, %d workbooks, interest %.2f; first %.3f s (desk %.3f s), best of %zu "
              "%.3f s (desk %.3f s), %llu round trips (%.1f an instalment); plain loop of the writes %.3f s (desk %.3f s, %llu round "
              "trips) (target < 3.000 s)%s\n",
              NomeMotor(motor), parcelas, arquivos, juros, primeira.parede, primeira.processador, medidas.size(), melhor->parede,
              melhor->processador, melhor->idas, parcelas ? static_cast<double>(melhor->idas) / parcelas : 0.0, paredeCru,
              processadorCru, idasCru,
              MarcaAlvo(!(parcelas == n && arquivos == n && static_cast<int>(medidas.size()) == rodadas && melhor->parede < 3.0)));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The workbooks go to a private folder of this run.
  const QString pasta = QDir::tempPath() + QStringLiteral("/bench-schedule-%1").arg(QCoreApplication::applicationPid());
  QDir().mkpath(pasta);
  qputenv("TMPDIR", QFile::encodeName(pasta));
  RegistraListaContrato();
  bool ok = true;
  for (Motor m : Motores()) ok = Mede(m) && ok;
  QDir(pasta).removeRecursively();
  return ok ? 0 : 1;
}
