// The instalment window generating 360 instalments of a title with three cost lines: each instalment
// is numbered, checked against the numbers taken, stored with a copy of the cost lines and committed.
// Target: under 1 s.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench/common/base_erp.h"
#include "payables/u_gerar_parcelas_contas_pagar.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "bench/common/curto.h"
#include "bench/common/sql.h"

// Times one press of the OK button in the instalment window and checks how many titles it leaves
// in the database. Title 2990 and its cost lines are inserted first, because the form then opens
// that title by its key. The window is reached through the detail form and filled in by code
// before the clock starts. Afterwards two counts read the result back from the tables, and the
// exit code depends on the number of instalments, not on the time.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BaseErp erp;
  // The confirmation is answered Yes, the closing information OK.
  ui::Seams().MessageBox = [](const ui::TMessageBox&) { return ui::mrYes; };
  Executa(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
      "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
      "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO) "
      "VALUES (2990, 1, 1, 6, 1, 'BENCH-1/360', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, 1000, 0, 'N', 'KOLVA')"));
  // The three cost lines add up to the title's value: 333.33 + 333.33 + 333.34 = 1000.00. The
  // third has another CODIGO_EMPENHO and a NULL CODIGO_OBJETO_CUSTO, so a line without that key is
  // covered too.
  Executa(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) "
                         "VALUES (90, 2990, 1, 1, 333.33)"));
  Executa(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) "
                         "VALUES (91, 2990, 1, 2, 333.33)"));
  Executa(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) "
                         "VALUES (92, 2990, 2, NULL, 333.34)"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->AbreTitulo(2990);
  F_Titulo_Pagar_Detalhe->AtivaOuDesativa = true;
  TF_GerarParcelasContasPagar& janela = F_Titulo_Pagar_Detalhe->JanelaParcelas();
  // The same count goes into the window and into the final check, so a run of another size still
  // compares like with like.
  const int parcelas = Tamanho(360, 6);
  janela.Edit1->SetText(QString::number(parcelas));
  janela.Label6->SetVisible(false);
  janela.AdrockRadioGroup1->SetItemIndex(2);
  // Today plus 30 days is also the due date given to title 2990 above.
  janela.cxDateEdit1->SetDate(rtl::Date() + 30);
  janela.cxRadioGroup1->SetItemIndex(0);

  QElapsedTimer relogio;
  relogio.start();
  janela.B_OKClick(nullptr);
  // Read before the counting queries, so that their cost stays out of the result.
  const double t = relogio.nsecsElapsed() / 1e9;
  // The source title's own number, BENCH-1/360, matches the pattern as well, so it is excluded by
  // its key.
  const long long titulos = Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'BENCH-%/360' "
                                                 "AND SEQUENCIAL_TITULO_PAGAR <> 2990"));
  // With three lines copied to each of 360 instalments this gives 1080. It is printed only and
  // does not affect the exit code.
  const long long custos = Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C, KOLVA_FIN.TITULO_PAGAR T "
                                                "WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO LIKE 'BENCH-%/360' "
                                                "AND T.SEQUENCIAL_TITULO_PAGAR <> 2990"));
  // The divisor is at least 1, so a press that stored nothing does not divide by zero. As an
  // example, 0.720 s for 360 instalments prints 2.00 ms each. A wrong count is flagged just as a
  // slow run is.
  std::printf("bench_parcelas: %lld instalments with %lld cost lines in %.3f s (%.2f ms each; target < 1.000 s)%s\n", titulos, custos, t,
              t / std::max(1LL, titulos) * 1e3, MarcaAlvo(t >= 1.0 || titulos != parcelas));
  delete F_Titulo_Pagar;
  return titulos == parcelas ? 0 : 1;
}
