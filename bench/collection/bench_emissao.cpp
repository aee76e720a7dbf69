// Issuing slips in one call (our-number, mapping, bar code, PDF, storage) and merging them, for
// 250, 500 and 1,000 titles, offscreen. Target: 1,000 slips under 20 s, the cost growing linearly.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <vector>
#include <cstdio>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "bankslip/forms/boleto.h"
#include "collection/u_edoc_impressao_boleto.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "bench/common/curto.h"

namespace {

double Rodada(int n) {
  sqlite3* handle = erpdb::Open();
  auto base = std::make_unique<db::TDatabase>();
  base->SetDatabaseName(QStringLiteral("Data_Base"));
  base->SetHandle(handle);
  // The demo account of bank 237 keeps its digit apart; the guard stays off (no title window).
  {
    db::TQuery c;
    c.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NUMERO_CONTA = '12345' WHERE SEQUENCIAL_CONTA_CORRENTE = 1"));
    c.ExecSQL();
  }
  base->StartTransaction();
  {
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
      q.ParamByName(QStringLiteral("S")).SetAsInteger(200000 + i);
      q.ExecSQL();
    }
  }
  base->Commit();
  LimpaClausulaIn(10);
  for (int i = 0; i < n; ++i) InsereClausulaIn(10, 200000 + i);

  QString juntado;
  ui::Seams().Shell = [&](const ui::TShellCall& c) {
    juntado = c.File;
    return true;
  };
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  janela->Imprimir = 0;
  const QDateTime inicio = QDateTime::currentDateTime().addSecs(-1);
  QElapsedTimer t;
  t.start();
  const bool ok = janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, std::floor(rtl::Now()), QString(), true, false, false);
  const double s = t.elapsed() / 1000.0;
  ui::FreeAndNil(janela);
  ui::Seams().Shell = nullptr;
  if (!ok || juntado.isEmpty()) std::fprintf(stderr, "the call failed\n");

  // The slip files and the merged file of the run go.
  db::TQuery f;
  f.SQL.SetText(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER >= 200000"));
  f.Open();
  const auto armazenados = f.Fields(0).AsInteger();
  if (armazenados != n) std::fprintf(stderr, "stored %lld of %d\n", static_cast<long long>(armazenados), n);
  QFile::remove(juntado);
  for (const QFileInfo& i : QDir(bankslip::PastaBoletos()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
    if (i.lastModified() >= inicio) QFile::remove(i.absoluteFilePath());
  base.reset();
  erpdb::Close(handle);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::EnsureQApplication();
  double porSlip250 = 0;
  const std::vector<int> tamanhos = BenchCurto() ? std::vector<int>{5} : std::vector<int>{250, 500, 1000};
  for (int n : tamanhos) {
    const double s = Rodada(n);
    const double porSlip = s * 1000.0 / n;
    if (n == 250) porSlip250 = porSlip;
    std::printf("issuing and merging %4d slips: %7.2f s (%.2f ms a slip, %.2fx the cost a slip of 250)%s\n", n, s, porSlip,
                porSlip250 > 0 ? porSlip / porSlip250 : 1.0, MarcaAlvo(n == 1000 && s >= 20.0));
  }
  return 0;
}
