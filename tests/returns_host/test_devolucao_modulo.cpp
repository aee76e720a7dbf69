// The host's return window runs the return wizard through the built module, as the host program
// does: the module holds its own connection in one transaction around the wizard
// (ex_segura_transacao), so that another program reading the database sees nothing of the return
// until the wizard finishes, and nothing at all after a cancel. The wizard is the module's window,
// driven here by its widgets' names as a clerk drives it.
//
// Built with KOLVA_TEST_ON_POSTGRESQL, the same runs on the test server, where the module's
// connection is its own and not the host's; otherwise on a database file that host and module share.
// The reader is this program started again: "--conta DATABASE SQL" prints the statement's number.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

#include "erpdb/erpdb.h"
#include "erpdb/host_session.h"
#include "host/devolucao_janela.h"
#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/rtl/exceptions.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
#include <QUrl>
#include <unistd.h>

#include "erpdb/on_server.h"
#include "tests/common/pg_test_db.h"
#endif

namespace {

QString programa;   // this executable, for the reader

// What another program reads in the database (-1 when it could not read).
long long ContaDeFora(const QString& banco, const QString& sql) {
  QProcess leitor;
  leitor.start(programa, {QStringLiteral("--conta"), banco, sql});
  if (!leitor.waitForFinished(60000) || leitor.exitCode() != 0) {
    std::fprintf(stderr, "reader: %s\n", leitor.readAllStandardError().constData());
    return -1;
  }
  bool ok = false;
  const long long n = leitor.readAllStandardOutput().trimmed().toLongLong(&ok);
  return ok ? n : -1;
}

int Conta(const QString& banco, const QString& sql) {
  try {
    std::unique_ptr<db::Engine> e = db::OpenEngine(banco);
    const db::ResultSet rs = e->execute(sql, {});
    std::printf("%lld\n", rs.rows.empty() ? 0LL : rs.rows.front().front().toInt());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// Drives the module's windows from outside: at each tick, the next step whose window is the one in
// front (a message box is "caixa") and which is ready acts once; its clicks are queued, so that a
// window they open runs its own loop while the ticks go on. Any other message box is answered with
// its first button and recorded.
class Roteiro {
 public:
  struct Passo {
    QString janela;
    std::function<bool(QWidget*)> pronto;   // may be empty
    std::function<void(QWidget*)> acao;
  };
  Roteiro() {
    QObject::connect(&relogio_, &QTimer::timeout, [this] { Tique(); });
    relogio_.start(20);
  }
  void Adiciona(const QString& janela, std::function<void(QWidget*)> acao, std::function<bool(QWidget*)> pronto = {}) {
    passos_.push_back({janela, std::move(pronto), std::move(acao)});
  }
  // A click on a child button of the window, queued.
  void Clica(const QString& janela, const QString& botao) {
    Adiciona(
        janela, [botao](QWidget* w) { QMetaObject::invokeMethod(w->findChild<QAbstractButton*>(botao), "click", Qt::QueuedConnection); },
        [botao](QWidget* w) {
          auto* b = w->findChild<QAbstractButton*>(botao);
          return b && b->isEnabled() && b->isVisible();
        });
  }
  // A message box that shows the text (its start), answered Yes or OK.
  void Confirma(const QString& texto) {
    Adiciona(
        QStringLiteral("caixa"),
        [](QWidget* w) {
          for (QAbstractButton* b : static_cast<QMessageBox*>(w)->buttons())
            if (static_cast<QMessageBox*>(w)->buttonRole(b) == QMessageBox::AcceptRole) {
              QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
              return;
            }
        },
        [texto](QWidget* w) { return static_cast<QMessageBox*>(w)->text().startsWith(texto); });
  }
  bool Terminado() const { return passos_.empty(); }
  QStringList inesperadas;   // the boxes no step expected
  QStringList passosRestantes() const {
    QStringList l;
    for (const Passo& p : passos_) l << p.janela;
    return l;
  }

 private:
  void Tique() {
    QWidget* frente = QApplication::activeModalWidget();
    if (!frente) return;
    auto* caixa = qobject_cast<QMessageBox*>(frente);
    const QString nome = caixa ? QStringLiteral("caixa") : frente->objectName();
    if (!passos_.empty() && passos_.front().janela == nome && (!passos_.front().pronto || passos_.front().pronto(frente))) {
      Passo p = std::move(passos_.front());
      passos_.pop_front();
      p.acao(frente);
      return;
    }
    if (caixa && (passos_.empty() || passos_.front().janela != nome)) {
      inesperadas << caixa->text();
      passos_.push_front({QStringLiteral("caixa"), {}, [](QWidget* w) {
                            QMetaObject::invokeMethod(static_cast<QMessageBox*>(w)->buttons().value(0), "click", Qt::QueuedConnection);
                          }});
    }
  }
  std::deque<Passo> passos_;
  QTimer relogio_;
};

const QString kAssistente = QStringLiteral("F_DevolucaoMercadoriaAssistente");

TEST(DevolucaoPeloModulo, NothingOfTheWizardIsSeenUntilItFinishesAndACancelLeavesNothing) {
  int argc = 1;
  char nome[] = "test_returns_host_module";
  char* argv[] = {nome, nullptr};
  QApplication app(argc, argv);
  programa = QCoreApplication::applicationFilePath();

#ifdef KOLVA_TEST_ON_POSTGRESQL
  KOLVA_REQUIRE_POSTGRESQL();
  qputenv("KOLVA_ROLE_PASSWORD", "devolucao");   // the library's connect step asks for one
  kolvatest::PgTestDatabase servidor(kolvatest::Dono::Erp);
  const QString banco = kolvatest::WithApplicationName(servidor.uri(), QStringLiteral("kolva-devolucao"));
  {
    erpdb::OpenServer(kolvatest::AsOwner(banco));   // built by the owner role, used by the desk
    std::unique_ptr<db::Engine> mesa = erpdb::OpenServer(banco);
    erpdb::WriteHostSessionRows(*mesa, QStringLiteral("1"), QStringLiteral("1"));
  }
#else
  QTemporaryDir pasta;
  const QString banco = pasta.filePath(QStringLiteral("devolucao.db"));
  sqlite3* handle = erpdb::Open(banco);
  erpdb::SetUser(handle, QStringLiteral("KOLVA"), 100);
  erpdb::WriteHostSessionRows(handle, QStringLiteral("1"), QStringLiteral("1"));
#endif

  void* module = dlopen(KOLVA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto devolucao = reinterpret_cast<void (*)(void*)>(dlsym(module, "ex_devolucao_mercadoria"));
  auto segura = reinterpret_cast<void (*)(bool, bool)>(dlsym(module, "ex_segura_transacao"));
  auto libexit = reinterpret_cast<void (*)()>(dlsym(module, "LibExit"));
  ASSERT_TRUE(devolucao && segura && libexit);

  // Before the hand-over the module has no connection to hold.
  try {
    segura(true, false);
    ADD_FAILURE() << "held without a connection";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("não está conectada"))) << e.what();
  }
  EXPECT_NO_THROW(segura(false, false));   // ending without a hold does nothing

#ifdef KOLVA_TEST_ON_POSTGRESQL
  auto dbsyncServidor = reinterpret_cast<void (*)(const char*)>(dlsym(module, "DBSyncServidor"));
  ASSERT_TRUE(dbsyncServidor);
  dbsyncServidor(banco.toUtf8().constData());
#else
  auto dbsync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(module, "DBSync"));
  ASSERT_TRUE(dbsync);
  dbsync(nullptr, handle, nullptr);
#endif

  const QString devolucoes = QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001");
  // What the order's items took back so far (in hundredths).
  const QString devolvido =
      QStringLiteral("SELECT ROUND(100 * NVL(SUM(QUANTIDADE_DEVOLVIDA), 0)) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001");
  long long devolucoesAntes = ContaDeFora(banco, devolucoes);
  ASSERT_GE(devolucoesAntes, 0);
  long long devolvidoAntes = ContaDeFora(banco, devolvido);
  ASSERT_GE(devolvidoAntes, 0);
  {
    // The host's own database component: on the server a connection of its own, else on the handle.
    db::TDatabase base;
    base.SetDatabaseName(QStringLiteral("Data_Base"));
#ifdef KOLVA_TEST_ON_POSTGRESQL
    base.Params.SetValues(QStringLiteral("DATABASE FILE"), banco);
    base.Open();
#else
    base.SetHandle(handle);
#endif
    TF_DevolucaoMercadoria janela;
    janela.DefineAssistente([devolucao](TDevolucaoMercadoriaHost* const* v) { devolucao(const_cast<TDevolucaoMercadoriaHost**>(v)); },
                            [segura](bool inicio, bool mantem) { segura(inicio, mantem); });
    janela.edtPedido->setText(QStringLiteral("5001"));
    janela.btnCarregaPedido->click();
    ASSERT_EQ(janela.sequencial_pedido, 5001);
    ASSERT_EQ(janela.WorkItemPedido()->RecordCount(), 2);
    janela.AdrockRadioGroup1->button(0)->setChecked(true);   // "Devolução", partial

    for (const bool conclui : {false, true}) {
      SCOPED_TRACE(conclui ? "finished" : "cancelled");
      long long durante = -1, devolvidoDurante = -1;
      Roteiro r;
      // Page 6: the reason, then Next; page 0: the registration, answered Yes, then its end.
      r.Adiciona(kAssistente, [](QWidget* w) {
        auto* motivo = w->findChild<QLineEdit*>(QStringLiteral("Edit_Motivo"));
        motivo->setText(QStringLiteral("1"));
        QTest::keyClick(motivo, Qt::Key_Return);
      });
      r.Clica(kAssistente, QStringLiteral("B_Avancar6"));
      r.Clica(kAssistente, QStringLiteral("B_GerarPedido"));
      r.Confirma(QStringLiteral("Confirma atualização do pedido?"));
      r.Confirma(QStringLiteral("Processamento Concluído!"));
      // Registered on the module's connection, not yet for anybody else.
      r.Adiciona(
          kAssistente,
          [&](QWidget*) {
            durante = ContaDeFora(banco, devolucoes);
            devolvidoDurante = ContaDeFora(banco, devolvido);
          },
          [](QWidget* w) { return w->findChild<QAbstractButton*>(QStringLiteral("B_Avancar0"))->isEnabled(); });
      if (conclui) {
        // Page 1: the instruction window, left as it is, then finish.
        r.Clica(kAssistente, QStringLiteral("B_Avancar0"));
        r.Clica(kAssistente, QStringLiteral("B_Instrucao"));
        r.Adiciona(QStringLiteral("F_Instrucao_Titulo"), [](QWidget* w) { QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection); });
        r.Clica(kAssistente, QStringLiteral("B_Avancar1"));
      } else {
        r.Clica(kAssistente, QStringLiteral("B_Cancelar0"));
        r.Confirma(QStringLiteral("Todo processo já realizado será desfeito!"));
      }
      janela.btnAssistente->click();
      EXPECT_TRUE(r.Terminado()) << r.passosRestantes().join(QStringLiteral(", ")).toStdString();
      EXPECT_TRUE(r.inesperadas.isEmpty()) << r.inesperadas.join(QStringLiteral(" | ")).toStdString();
      EXPECT_EQ(durante, devolucoesAntes);
      EXPECT_EQ(devolvidoDurante, devolvidoAntes);
      EXPECT_EQ(janela.concluido, conclui);
      EXPECT_EQ(ContaDeFora(banco, devolucoes), devolucoesAntes + (conclui ? 1 : 0));
      if (conclui)
        EXPECT_GT(ContaDeFora(banco, devolvido), devolvidoAntes);
      else
        EXPECT_EQ(ContaDeFora(banco, devolvido), devolvidoAntes);
      if (conclui) {
        EXPECT_GT(janela.id_devolucao_pedido, 0);
        EXPECT_EQ(janela.situacao->text(),
                  QStringLiteral("Devolução %1 registrada.").arg(static_cast<long long>(janela.id_devolucao_pedido)));
      } else {
        EXPECT_EQ(janela.situacao->text(), QStringLiteral("Assistente cancelado: nada do que ele fez foi gravado."));
        // The cancel took the items out of the window; read again, they are all there.
        EXPECT_EQ(janela.WorkItemPedido()->RecordCount(), 2);
      }
    }
    // The hold ended with the wizard: the module's connection works on its own again, and a hold
    // still open is refused a second one.
    segura(true, false);
    try {
      segura(true, false);
      ADD_FAILURE() << "held twice";
    } catch (const std::exception& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Há uma transação aberta"))) << e.what();
    }
    segura(false, false);
  }
  libexit();
#ifndef KOLVA_TEST_ON_POSTGRESQL
  erpdb::Close(handle);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--conta") return Conta(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
