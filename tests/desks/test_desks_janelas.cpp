// Two desks at the windows the clerks save records in, each a real process with the module's windows
// on one database file (and on the test server): desk A opens a record, desk B opens it too, changes
// it and saves; then A changes another field and saves. A is refused with the check's message, stays
// in the window with its values, and nothing of what B saved is lost.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/db/engine.h"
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

TEST(DesksAtWindows, NoSaveRestsOnAValueAnotherDeskChanged) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("erp.db"));
  desks::PrepareWork(file);
  TwoDesksAtEachWindow(file);
}

TEST(DesksAtWindowsOnServer, NoSaveRestsOnAValueAnotherDeskChanged) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  TwoDesksAtEachWindow(database.uri());
}

}  // namespace

int main(int argc, char** argv) {
  const int desk = desks::RunWindowDesk(argc, argv);
  if (desk >= 0) return desk;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
