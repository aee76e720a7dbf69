// Two desks at the windows the clerks save records in, each a real process with the module's windows
// on one database file (and on the test server): desk A opens a record, desk B opens it too, changes
// it and saves; then A changes another field and saves. A is refused with the check's message, stays
// in the window with its values, and nothing of what B saved is lost.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/db/engine.h"
#include "platform/db/pg/pg_engine.h"
#include "tests/common/pg_test_db.h"
#include "tests/desks/desks.h"
#include "tests/desks/janelas.h"

namespace {

using desks::Desk;

const char* kRefused = "erro Este registro foi alterado ou excluído por outro usuário depois que esta janela o leu.";

struct Caso {
  const char* janela;
  long long chave;
  const char* campoA;
  const char* valorA;
  const char* campoB;
  const char* valorB;
  const char* leitura;   // what the row holds after B's save (B's value)
};

const Caso kCasos[] = {
    {"modalidade", 2000, "CONTA_CORRENTE_FORNECEDOR", "111111", "VALOR", "1000",
     "SELECT TO_CHAR(VALOR) FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 20"},
    {"pagar", 2000, "OBSERVACAO", "Obs A", "NUMERO_TITULO_BANCO", "BANCO-B",
     "SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000"},
    {"pagar", 2000, "NUMERO_TITULO_BANCO", "BANCO-A", "VALOR_JUROS", "12,5",
     "SELECT TO_CHAR(VALOR_JUROS) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000"},
    {"receber", 1000, "OBSERVACAO", "Obs A", "NUMERO_TITULO", "REC-B",
     "SELECT NUMERO_TITULO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"},
    {"contrato", 1, "OBSERVACAO_CONTRATO", "Obs A", "DESCRICAO", "Contrato B",
     "SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1"},
};

std::string Ask(Desk& d, const std::string& command) { return d.ask(command, 60000); }

void TwoDesksAtEachWindow(const QString& file) {
  const std::string path = file.toStdString();
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(std::string(c.janela) + " " + c.campoB);
    Desk a({"janela", path});
    Desk b({"janela", path});
    ASSERT_EQ(a.readLine(60000), "pronto");
    ASSERT_EQ(b.readLine(60000), "pronto");
    const std::string abre = std::string("abre ") + c.janela + " " + std::to_string(c.chave);
    ASSERT_EQ(Ask(a, abre), "ok");
    ASSERT_EQ(Ask(b, abre), "ok");
    ASSERT_EQ(Ask(b, std::string("campo ") + c.campoB + " " + c.valorB), "ok");
    ASSERT_EQ(Ask(b, "grava"), "ok");
    ASSERT_EQ(Ask(a, std::string("campo ") + c.campoA + " " + c.valorA), "ok");
    const std::string answer = Ask(a, "grava");
    EXPECT_EQ(answer.rfind(kRefused, 0), 0u) << answer;
    // A stays in the window with what it typed; B's value is the row's
    EXPECT_EQ(Ask(a, "estado"), "ok edit");
    EXPECT_EQ(Ask(a, std::string("valor ") + c.campoA), std::string("ok ") + c.valorA);
    std::unique_ptr<db::Engine> reader = db::OpenEngine(file);
    const db::ResultSet rs = reader->execute(QString::fromLatin1(c.leitura), {});
    ASSERT_FALSE(rs.rows.empty());
    QString stored = rs.rows.front().front().toString();
    EXPECT_EQ(stored.replace('.', ','), QString::fromLatin1(c.valorB));
    EXPECT_EQ(Ask(a, "fecha"), "ok");
    // opened again, A saves over what is stored now
    ASSERT_EQ(Ask(a, abre), "ok");
    ASSERT_EQ(Ask(a, std::string("campo ") + c.campoA + " " + c.valorA), "ok");
    EXPECT_EQ(Ask(a, "grava"), "ok");
    EXPECT_EQ(Ask(a, "sai"), "ok");
    EXPECT_EQ(Ask(b, "sai"), "ok");
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);
  }
}

// The return's order entry: desk A runs the return wizard on order 5001 up to the entry of the new
// order, keyed and priced (everything inside the wizard's held transaction, which no other desk sees:
// no other desk can change the order A's entry saves). Desk B opens title receivable 1000 while A's
// wizard is open (opening a window writes nothing, so it waits for no lock) and saves it meanwhile.
// On the database file the wizard holds the file's write lock: B's save waits and is refused with a
// message that names A's open return wizard, and B stays in the window with its value; A's entry
// saves its order; once A leaves the wizard (which takes the return back), B saves. On a server only
// the rows the wizard wrote are held, and B's save goes through at once. Either way both saves stand.
// On the file, a wizard left open by a desk that died is never named for another desk's lock.
void ReturnEntryBesideAnotherDesk(const QString& file) {
  const std::string path = file.toStdString();
  const bool server = db::pg::IsServerUri(file);
  Desk a({"janela", path});
  Desk b({"janela", path}, {"KOLVA_LOCK_TIMEOUT=1"});
  ASSERT_EQ(a.readLine(60000), "pronto");
  ASSERT_EQ(b.readLine(60000), "pronto");
  ASSERT_EQ(Ask(a, "abre devolucao 5001"), "ok");
  ASSERT_EQ(Ask(b, "abre receber 1000"), "ok");   // opening writes nothing: it waits for no lock
  ASSERT_EQ(Ask(b, "campo OBSERVACAO Obs B"), "ok");
  std::string answer = Ask(b, "grava");
  if (server) {
    EXPECT_EQ(answer, "ok");
  } else {
    EXPECT_EQ(answer.rfind("erro O banco de dados está em uso por outra estação: o assistente de devolução aberto por KOLVA na estação ", 0), 0u)
        << answer;
    EXPECT_NE(answer.find("ainda não terminou. Nada foi gravado"), std::string::npos) << answer;
    EXPECT_EQ(Ask(b, "estado"), "ok edit");
    EXPECT_EQ(Ask(b, "valor OBSERVACAO"), "ok Obs B");
  }
  ASSERT_EQ(Ask(a, "campo OBSERVACAO Pedido de A"), "ok");
  EXPECT_EQ(Ask(a, "grava"), "ok");
  EXPECT_EQ(Ask(a, "fecha"), "ok");   // the wizard, left
  if (!server) EXPECT_EQ(Ask(b, "grava"), "ok");
  std::unique_ptr<db::Engine> reader = db::OpenEngine(file);
  const db::ResultSet rs =
      reader->execute(QStringLiteral("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"), {});
  ASSERT_FALSE(rs.rows.empty());
  EXPECT_EQ(rs.rows.front().front().toString().toStdString(), "Obs B");
  EXPECT_EQ(Ask(a, "sai"), "ok");
  EXPECT_EQ(a.wait(), 0);
  if (!server) {
    // A wizard whose desk died names nothing: its entry is left beside the file, but the lock that
    // made it current went with the process, and the plain writer now holding the file is not it.
    ASSERT_EQ(Ask(b, "abre receber 1000"), "ok");
    {
      Desk morta({"janela", path});
      ASSERT_EQ(morta.readLine(60000), "pronto");
      ASSERT_EQ(Ask(morta, "abre devolucao 5001"), "ok");
    }   // killed with its wizard open
    Desk escritor({"escritor", path, "4000"});
    ASSERT_EQ(escritor.readLine(60000), "pronto");
    ASSERT_EQ(Ask(b, "campo OBSERVACAO Obs B2"), "ok");
    answer = Ask(b, "grava");
    EXPECT_EQ(answer, "erro O banco de dados está em uso por outra estação, que ainda não terminou de gravar. Nada foi gravado: "
                      "aguarde um momento e tente novamente.");
    EXPECT_EQ(escritor.wait(), 0);
    EXPECT_EQ(Ask(b, "grava"), "ok");
  }
  EXPECT_EQ(Ask(b, "sai"), "ok");
  EXPECT_EQ(b.wait(), 0);
}

TEST(DesksAtWindows, NoSaveRestsOnAValueAnotherDeskChanged) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("erp.db"));
  desks::PrepareWork(file);
  TwoDesksAtEachWindow(file);
}

TEST(DesksAtWindows, TheReturnEntryBesideAnotherDesk) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("erp.db"));
  desks::PrepareWork(file);
  ReturnEntryBesideAnotherDesk(file);
}

TEST(DesksAtWindowsOnServer, NoSaveRestsOnAValueAnotherDeskChanged) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  TwoDesksAtEachWindow(database.uri());
}

TEST(DesksAtWindowsOnServer, TheReturnEntryBesideAnotherDesk) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  ReturnEntryBesideAnotherDesk(database.uri());
}

}  // namespace

int main(int argc, char** argv) {
  const int desk = desks::RunWindowDesk(argc, argv);
  if (desk >= 0) return desk;
  const int plain = desks::RunIfDesk(argc, argv);   // the plain writer
  if (plain >= 0) return plain;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
