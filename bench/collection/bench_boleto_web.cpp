// Registering 100 titles with the web slip service, fetching and storing each slip and printing
// them in one batch, against the loopback service of the test kit (the fixed waits go through the
// clock seam). Target: under 2 s.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <cstdio>

#include "bench/common/base_erp.h"
#include "collection/boleto_web.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto.h"
#include "core/u_kolva.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "tests/collection/servico_boleto_falso.h"
#include "bench/common/curto.h"

// Copies demo title 1000 into n new titles, then times registering, fetching and batch printing
// them as one figure. The environment variables, the wait hook and the two UI hooks are set before
// those calls, so that the requests go to the fake service and the batch file's path comes back in
// a local variable. Both selects are single-title statements rewritten to read their keys from
// list 10 of KOLVA.CLAUSULA_IN. The exit code depends on the stored slips and the batch file, not
// on the time.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::EnsureQApplication();
  const int n = Tamanho(100, 5);
  BaseErp erp;
  TServicoBoletoFalso servico;
  qputenv("KOLVA_BOLETO_WEB_URL", servico.Servico.Endereco().toUtf8());
  qputenv("KOLVA_BOLETO_WEB_URL_IMPRESSAO", servico.Impressao.Endereco().toUtf8());
  qputenv("KOLVA_BOLETO_WEB_CNPJ_SH", "11222333000181");
  qputenv("KOLVA_BOLETO_WEB_TOKEN_SH", "0123456789abcdef0123456789abcdef");
  qputenv("KOLVA_BOLETO_WEB_CNPJ_CEDENTE", "44555666000199");
  int esperado = 0;
  // Adds up the requested milliseconds without sleeping; the sum is printed at the end as waits
  // skipped.
  collection::DefineEsperaBoletoWeb([&](int ms) { esperado += ms; });
  QString lote;
  ui::Seams().Shell = [&](const ui::TShellCall& c) {
    lote = c.File;
    return true;
  };
  ui::Seams().MessageBox = [](const ui::TMessageBox& b) {
    std::fprintf(stderr, "box: %s\n", b.PlainText().toStdString().c_str());
    return ui::mrOk;
  };
  {
    db::TQuery c;
    c.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 1"));
    c.ExecSQL();
  }
  erp.base->StartTransaction();
  {
    db::TQuery q;
    // The key drives the variation: 300045 gives number W300045, a due date 15 days later (MOD 30)
    // and a value 45 higher (MOD 100). Without title 1000 the select inserts nothing, and the
    // count at the end fails the run.
    q.SQL.SetText(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, CODIGO_EMPRESA, "
        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, "
        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
        "SITUACAO_APROVACAO, ORIGEM, MANUAL) "
        "SELECT :S, 'W' || :S, TO_CHAR(:S), CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, "
        "ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO + MOD(:S, 30), "
        "VALOR + MOD(:S, 100), MULTA, MORA_DIARIA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, 'A', 'D', 1 "
        "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    for (int i = 0; i < n; ++i) {
      q.ParamByName(QStringLiteral("S")).SetAsInteger(300000 + i);
      q.ExecSQL();
    }
  }
  erp.base->Commit();
  // Emptied before filling, because both selects take every number stored under CHAVE 10.
  LimpaClausulaIn(10);
  for (int i = 0; i < n; ++i) InsereClausulaIn(10, 300000 + i);
  const QString porLista = QStringLiteral("T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 10)");
  db::TQuery titulos, observacao, solicita;
  // The replace needs this exact text in the statement; if the wording there changes, nothing is
  // replaced and the single-title parameter stays without a value.
  titulos.SQL.SetText(SqlParametrosPlugBoleto().replace(QStringLiteral("T.SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER"), porLista));
  titulos.ParamByName(QStringLiteral("OPCAO_VALOR")).SetValue(0);
  // Floor drops the time of day and leaves the plain date.
  titulos.ParamByName(QStringLiteral("DATA_BASE")).SetValue(rtl::Variant::fromDateTime(std::floor(rtl::Now())));
  observacao.SQL.SetText(SqlObsBanco());
  solicita.SQL.SetText(SqlSolicitaPlugBoleto().replace(QStringLiteral("SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER"),
                                                       QStringLiteral("SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 10)")));

  QElapsedTimer t;
  t.start();
  titulos.Open();
  collection::EnviaBoletos(titulos, observacao, nullptr);
  // Opened after the sending, so that it reads the rows as the registration left them.
  solicita.Open();
  collection::BuscaBoletos(solicita, QStringLiteral("FINANCEIRO"), QStringLiteral("TITULOS_RECEBER"), QStringLiteral("lote de teste"));
  collection::ImprimeBoletosLote(solicita, QStringLiteral("Print"), QString(), nullptr);
  const double s = t.elapsed() / 1000.0;

  db::TQuery f;
  // The bound is the first key inserted above; change the two together.
  f.SQL.SetText(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER >= 300000"));
  f.Open();
  const auto guardados = f.Fields(0).AsInteger();
  if (guardados != n || lote.isEmpty()) std::fprintf(stderr, "stored %lld of %d slips; batch file %s\n", static_cast<long long>(guardados), n,
                                                     lote.isEmpty() ? "missing" : "written");
  QFile::remove(lote);
  std::printf("registering, fetching and printing %d slips through the loopback service: %.2f s (%zu requests; %.0f s of waits skipped)%s\n",
              n, s, servico.Servico.Requisicoes.size() + servico.Impressao.Requisicoes.size(), esperado / 1000.0,
              MarcaAlvo(s >= 2.0));
  // The hooks hold references to locals of main, so they are cleared before those locals go away.
  collection::DefineEsperaBoletoWeb(nullptr);
  ui::Seams() = ui::TSeams();
  return guardados == n && !lote.isEmpty() ? 0 : 1;
}
