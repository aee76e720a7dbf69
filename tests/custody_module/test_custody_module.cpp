// The host's remittance and return runs through the built module: the host's datasets live in the
// host's copy of the database layer, on its own "Data_Base" attached to the session's handle. Built
// with KOLVA_TEST_ON_POSTGRESQL, the same runs on the test server: the module connects by the
// server's URI as the host hands it over, and the host's "Data_Base" is a connection of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTemporaryDir>
#include <exception>
#include <memory>

#include "erpdb/erpdb.h"
#include "erpdb/host_session.h"
#include "host/custodia_dados.h"
#include "host/custodia_janelas.h"
#include "tests/custody/linha_retorno.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
#include <QUrl>
#include <unistd.h>

#include "erpdb/on_server.h"
#include "platform/db/engine.h"
#include "tests/common/pg_test_db.h"
#endif

namespace {

QString Um(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.Open();
  return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

TEST(CustodyModule, HostRunsTheRemittanceAndTheReturnThroughTheModule) {
  int argc = 1;
  char name[] = "test_custody_module";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  // The module's boxes are the module's own: a box that shows here is a failure of the run. It is
  // recorded and closed so that the test never waits for a user.
  QStringList caixas;
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      QString texto;
      for (QLabel* l : modal->findChildren<QLabel*>()) texto += l->text() + QLatin1Char(' ');
      caixas << texto.trimmed();
      modal->close();
    }
  });
  vigia.start(20);

#ifdef KOLVA_TEST_ON_POSTGRESQL
  KOLVA_REQUIRE_POSTGRESQL();
  qputenv("KOLVA_ROLE_PASSWORD", "custodia");   // the library's connect step asks for one
  kolvatest::PgTestDatabase servidor(kolvatest::Dono::Erp);
  const QString uri = kolvatest::WithApplicationName(servidor.uri(), QStringLiteral("kolva-custodia"));
  {
    // built, and the session rows written as the host writes them
    erpdb::OpenServer(kolvatest::AsOwner(uri));   // built by the owner role, used by the desk
    std::unique_ptr<db::Engine> mesa = erpdb::OpenServer(uri);
    erpdb::WriteHostSessionRows(*mesa, QStringLiteral("1"), QStringLiteral("1"));
  }
#else
  sqlite3* handle = erpdb::Open();
  erpdb::SetUser(handle, QStringLiteral("KOLVA"), 100);
  erpdb::WriteHostSessionRows(handle, QStringLiteral("1"), QStringLiteral("1"));
#endif

  void* module = dlopen(KOLVA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using DBSyncFn = void (*)(void*, void*, void*);
  using CustodiaFn = void (*)(void*);
  using LibExitFn = void (*)();
  auto dbsync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
  auto remessa = reinterpret_cast<CustodiaFn>(dlsym(module, "ex_remessa_custodia_cheque_bradesco"));
  auto retorno = reinterpret_cast<CustodiaFn>(dlsym(module, "ex_retorno_custodia_cheque_bradesco"));
  auto libexit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
  ASSERT_TRUE(dbsync && remessa && retorno && libexit);
#ifdef KOLVA_TEST_ON_POSTGRESQL
  auto dbsyncServidor = reinterpret_cast<void (*)(const char*)>(dlsym(module, "DBSyncServidor"));
  ASSERT_TRUE(dbsyncServidor);
  dbsyncServidor(uri.toUtf8().constData());
#else
  dbsync(nullptr, handle, nullptr);
#endif

  QTemporaryDir pasta;
  {
    // The host's own database component on the same handle (on a server, a connection of its own).
    db::TDatabase base;
    base.SetDatabaseName(QStringLiteral("Data_Base"));
#ifdef KOLVA_TEST_ON_POSTGRESQL
    base.Params.SetValues(QStringLiteral("DATABASE FILE"), uri);
    base.Open();
#else
    base.SetHandle(handle);
#endif

    // Remittance of the demo batch 1: three cheques, item order.
    TCustodiaRemessaDados envio;
    envio.arquivo = pasta.filePath(QStringLiteral("CB0001.REM"));
    TCustodiaHost* janelaRemessa = &envio;
    try {
      EmTransacaoCustodia([&] {
        envio.Prepara(1, QStringLiteral("KOLVA"));
        remessa(&janelaRemessa);
      });
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    EXPECT_TRUE(caixas.empty()) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Um("SELECT SITUACAO FROM KOLVA_FIN.CUSTODIA_CHEQUE WHERE ID_CUSTODIA_CHEQUE = 1"), QStringLiteral("E"));
    EXPECT_EQ(Um("SELECT USUARIO_ENVIO FROM KOLVA_FIN.CUSTODIA_CHEQUE WHERE ID_CUSTODIA_CHEQUE = 1"), QStringLiteral("KOLVA"));

    QFile f(envio.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 6);  // header, three details, trailer, the empty rest
    for (int i = 0; i < 5; ++i) ASSERT_EQ(linhas[i].size(), 251) << i;
    // Header: custody company 4321, agency 1234, account 1234567, digit 8, branch 12.
    EXPECT_EQ(linhas[0].mid(9, 13), QByteArray("CUSTODIA00000"));
    EXPECT_EQ(linhas[0].mid(22, 6), QByteArray("004321"));
    EXPECT_EQ(linhas[0].mid(34, 28), QByteArray("237012340000001234567" "8 00012"));
    // Cheque 1 (R$ 1.250,00, client company 12345678000195, item 1, line 2).
    EXPECT_EQ(linhas[1].left(32), QByteArray("10182371234700000123456750001238"));
    EXPECT_EQ(linhas[1].mid(32, 17), QByteArray("00000000000125000"));
    EXPECT_EQ(linhas[1].mid(66, 16), QByteArray("0123456780000195"));
    EXPECT_EQ(linhas[1].mid(105, 7), QByteArray("0000001"));
    EXPECT_EQ(linhas[1].mid(115, 4), QByteArray("0004"));
    EXPECT_EQ(linhas[1].mid(131, 13), QByteArray("0000000000001"));
    EXPECT_EQ(linhas[1].mid(180, 10), QByteArray("0000000002"));
    // Cheque 3: the issuer is not a client.
    EXPECT_EQ(linhas[3].mid(32, 17), QByteArray("00000000000009500"));
    EXPECT_EQ(linhas[3].mid(66, 19), QByteArray(19, '0'));
    EXPECT_EQ(linhas[3].mid(115, 4), QByteArray("0006"));
    EXPECT_EQ(linhas[3].mid(180, 10), QByteArray("0000000004"));
    // Trailer: 3 cheques, R$ 1.825,50, 5 lines.
    EXPECT_EQ(linhas[4].left(43).mid(17), QByteArray("00000000300000000000182550"));
    EXPECT_EQ(linhas[4].mid(180, 10), QByteArray("0000000005"));

    // Return of the account: item 1 by its number, cheque 2 by its CMC-7, a trailer line.
    const QString arquivoRetorno = pasta.filePath(QStringLiteral("RETORNO.RET"));
    QFile r(arquivoRetorno);
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    const QStringList retornoLinhas = {
        Linha({{1, "02"}, {48, "1234"}, {56, "0001234567"}, {78, "COMPE"}}),
        Linha({{1, "018"}, {4, "237"}, {7, "1234"}, {11, "5"}, {12, "000001234567"}, {24, "7"}, {25, "000123"},
               {31, "8"}, {51, "5"}, {132, "0000000000001"}}),
        Linha({{1, "023"}, {4, "341"}, {7, "9876"}, {11, "1"}, {12, "000009876543"}, {24, "9"}, {25, "000456"},
               {31, "2"}, {51, "1"}}),
        Linha({{1, QString(47, QLatin1Char('9'))}}),
    };
    r.write((retornoLinhas.join("\r\n") + "\r\n").toLatin1());
    r.close();

    TCustodiaRetornoDados volta;
    TCustodiaHost* janelaRetorno = &volta;
    long long idRetorno = 0;
    try {
      EmTransacaoCustodia([&] {
        idRetorno = volta.Prepara(1, arquivoRetorno, QStringLiteral("KOLVA"));
        retorno(&janelaRetorno);
        volta.itens.CommitUpdates();
      });
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    EXPECT_TRUE(caixas.empty()) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(volta.NomeArquivo(), arquivoRetorno);
    EXPECT_EQ(volta.itens.RecordCount(), 2);
    EXPECT_FALSE(volta.itens.UpdatesPending());
    db::TQuery gravados;
    gravados.SQL.SetText(QStringLiteral("SELECT ID_CUSTODIA_CHEQUE_RETORNO, ID_CUSTODIA_CHEQUE_ITEM "
                                        "FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM ORDER BY ID_CUSTODIA_RETORNO_ITEM"));
    gravados.Open();
    QStringList itens;
    for (; !gravados.Eof(); gravados.Next())
      itens << gravados.Fields(0).AsString() + QLatin1Char('/') + gravados.Fields(1).AsString();
    const QString id = QString::number(idRetorno);
    EXPECT_EQ(itens, (QStringList{id + "/1", id + "/2"}));
    gravados.Close();

    volta.retorno.Close();
    volta.itens.Close();
    envio.lote.Close();
    envio.cheques.Close();

    // The host's windows over the same runs: the remittance of the (now sent) batch again, a return
    // of cheque 3 found by its CMC-7, and the same file once more, refused by the module: the host
    // rolls its return row back.
    auto executa = [](CustodiaFn fn) {
      return [fn](TCustodiaHost* const* variavel) {
        try {
          fn(const_cast<TCustodiaHost**>(variavel));
          return true;
        } catch (const std::exception&) {
          return false;
        }
      };
    };
    TJanelaRemessaCustodia janelaEnvio(nullptr, executa(remessa));
    ASSERT_EQ(janelaEnvio.lotes()->count(), 1);
    EXPECT_TRUE(janelaEnvio.lotes()->currentText().endsWith(QStringLiteral("3 cheque(s) (enviado)")))
        << janelaEnvio.lotes()->currentText().toStdString();
    janelaEnvio.arquivo()->setText(pasta.filePath(QStringLiteral("CB0002.REM")));
    EXPECT_TRUE(janelaEnvio.Gera()) << janelaEnvio.situacao()->text().toStdString();
    QFile segunda(pasta.filePath(QStringLiteral("CB0002.REM")));
    ASSERT_TRUE(segunda.open(QIODevice::ReadOnly));
    EXPECT_EQ(segunda.readAll().count('\n'), 5);

    const QString arquivoCheque3 = pasta.filePath(QStringLiteral("RETORNO3.RET"));
    QFile r3(arquivoCheque3);
    ASSERT_TRUE(r3.open(QIODevice::WriteOnly));
    r3.write((retornoLinhas[0] + "\r\n" +
              Linha({{1, "018"}, {4, "001"}, {7, "4321"}, {11, "7"}, {12, "000000443322"}, {24, "3"}, {25, "000077"},
                     {31, "1"}, {51, "5"}}) +
              "\r\n")
                 .toLatin1());
    r3.close();
    TJanelaRetornoCustodia janelaVolta(nullptr, executa(retorno));
    ASSERT_EQ(janelaVolta.contas()->count(), 1);
    janelaVolta.arquivo()->setText(arquivoCheque3);
    EXPECT_TRUE(janelaVolta.Aplica()) << janelaVolta.situacao()->text().toStdString();
    EXPECT_EQ(janelaVolta.situacao()->text(), QStringLiteral("Retorno importado: 1 cheque(s)."));
    EXPECT_TRUE(caixas.empty()) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Um("SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM WHERE ID_CUSTODIA_CHEQUE_ITEM = 3"),
              QStringLiteral("1"));
    const QString retornos = Um("SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO");
    EXPECT_EQ(retornos, QStringLiteral("2"));

    EXPECT_FALSE(janelaVolta.Aplica());
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_TRUE(caixas[0].contains(QStringLiteral("Existem registros que já foram importados anteriormente. Linha: 2")))
        << caixas[0].toStdString();
    EXPECT_EQ(Um("SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO"), retornos);
    EXPECT_EQ(Um("SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM"), QStringLiteral("3"));
  }

  libexit();
#ifndef KOLVA_TEST_ON_POSTGRESQL
  erpdb::Close(handle);
#endif
  (void)module;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
