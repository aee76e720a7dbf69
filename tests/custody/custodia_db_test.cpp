// The remittance writer and the return reader over the ERP database without demo data (in the
// program built with KOLVA_TEST_ON_POSTGRESQL, a copy of it on the test server), with the host's
// window played by a small class of the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/common/como_dono.h"

#include "custody/u_remessa_custodia.h"
#include "custody/u_retorno_custodia.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/busy.h"
#include "platform/ui/seams.h"
#include "tests/common/limite_arquivo.h"
#include "tests/custody/linha_retorno.h"
#include "tests/common/recusa_linha.h"
#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "tests/erpdb/fixture.h"
#endif

namespace {

// Stands in for the program's window: it gives the custody code a file name and two datasets. The
// remittance writer takes the path from NomeArquivo, while the return reader finds it in the
// NOME_ARQUIVO field of the master's row.
class JanelaTeste : public TCustodiaHost {
 public:
  QString arquivo;
  db::TQuery master, itens;
  QString NomeArquivo() const override { return arquivo; }
  // The interface method is const but hands out a dataset that the code under test opens, edits
  // and appends to, hence the cast.
  db::TQuery* Master() const override { return const_cast<db::TQuery*>(&master); }
  db::TQuery* Itens() const override { return const_cast<db::TQuery*>(&itens); }
};

// Common ground of both directions: a new ERP database for each test, the pretended window, and a
// recorder in place of the message boxes. As the database is new each time, tests can count rows
// and foresee sequence numbers.
class Custodia : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureQApplication();
    // A private ERP database without demo data: the custody tables and sequence of the schema.
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
#ifdef KOLVA_TEST_ON_POSTGRESQL
    KOLVA_REQUIRE_POSTGRESQL();
    copia = std::make_unique<kolvatest::PgTestDatabase>(erptest::ServerErpDatabase<false>());
    database->Params.SetValues(QStringLiteral("DATABASE FILE"), copia->uri());
    database->Open();
#else
    // An in-memory database disappears when its handle is closed, so nothing passes from one test
    // to the next.
    handle = erpdb::Open(QStringLiteral(":memory:"), /*withDemoData=*/false);
    // The database object works on a handle opened here; the fixture keeps it and closes it itself
    // in TearDown.
    database->SetHandle(handle);
#endif
    // Records the box and answers OK at once, so no test waits for a click and each can check the
    // text and kind of what was shown.
    ui::Seams().MessageBox = [this](const ui::TMessageBox& b) {
      caixas.push_back(b);
      return ui::mrOk;
    };
  }
  // The order matters: the window with its open queries goes first, then the database they run on,
  // and last the handle or server copy beneath it. The message box callback is cleared because it
  // points to this fixture.
  void TearDown() override {
    ui::Seams().MessageBox = nullptr;
    janela.reset();
    database.reset();
#ifdef KOLVA_TEST_ON_POSTGRESQL
    copia.reset();
#else
    erpdb::Close(handle);
#endif
  }

  // Runs one statement, binding the values by parameter name. Failures come out as exceptions, so
  // a broken setup does not pass unnoticed.
  void Exec(const QString& sql, std::initializer_list<std::pair<const char*, rtl::Variant>> params = {}) {
    db::TQuery q;
    q.SQL.SetText(sql);
    for (const auto& [nome, valor] : params) q.ParamByName(QLatin1String(nome)).SetValue(valor);
    q.ExecSQL();
  }
  // Gives the first field of the first row, or an empty Variant when the query finds no row. The
  // tests use it for counts and single values.
  rtl::Variant Um(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }
#ifdef KOLVA_TEST_ON_POSTGRESQL
  std::unique_ptr<kolvatest::PgTestDatabase> copia;
#else
  sqlite3* handle = nullptr;
#endif
  std::unique_ptr<db::TDatabase> database;
  // Made together with the fixture object and so before SetUp, which lets the derived fixtures
  // fill in its queries there.
  std::unique_ptr<JanelaTeste> janela = std::make_unique<JanelaTeste>();
  std::vector<ui::TMessageBox> caixas;
  QTemporaryDir pasta;
};

// A file that cannot be opened gives the same empty array as an empty one, so a test that compares
// two readings must first make sure that there was content.
QByteArray LeArquivo(const QString& caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- Remittance ----

class CustodiaRemessa : public Custodia {
 protected:
  // The base fixture goes first, since the table below needs its database. One flat table supplies
  // the columns that the writer reads from its items, with no need for the real query behind the
  // window.
  void SetUp() override {
    Custodia::SetUp();
    kolvatest::DdlDoDono(database->engine(), "CREATE TABLE TESTE_REMESSA (ORDEM NUMBER(5), CODIGO_EMPRESA_CUSTODIA NUMBER(6), CODIGO_FILIAL_CUSTODIA NUMBER(5), "
         "CODIGO_AGENCIA NUMBER(10), NUMERO_CONTA VARCHAR2(20), DIGITO VARCHAR2(2), CODIGO_BARRA VARCHAR2(40), "
         "VALOR_CHEQUE VARCHAR2(20), DATA DATE, VENCIMENTO DATE, CODIGO_CLIENTE_EMITENTE NUMBER(10), "
         "TIPO_PESSOA VARCHAR2(1), CGC VARCHAR2(20), ID_CUSTODIA_CHEQUE NUMBER(10), ID_CUSTODIA_CHEQUE_ITEM NUMBER(10), "
         "SEQUENCIAL_LINHA NUMBER(10), QTDE_REGISTROS NUMBER(10), VALOR_TOTAL VARCHAR2(17), TOTAL_LINHAS NUMBER(10))");
    janela->master.SQL.SetText("SELECT :ENVIO DATA_ENVIO FROM DUAL");
    // 9:05:07 has single digits in each part, so the header shows whether they are filled with
    // zeros: 090507.
    janela->master.ParamByName("ENVIO").SetAsDateTime(rtl::EncodeDate(2024, 1, 10) + rtl::EncodeTime(9, 5, 7));
    // The order of the records in the file is the order of this query, so it is fixed by ORDEM.
    janela->itens.SQL.SetText("SELECT * FROM TESTE_REMESSA ORDER BY ORDEM");
    janela->arquivo = pasta.filePath("CB100101.REM");
  }
  void Cheque(int ordem, const QString& cmc7, const char* valor, rtl::Variant cliente, const char* tipo, const char* cgc,
              int item, const QString& digito = QStringLiteral("X")) {
    Exec("INSERT INTO TESTE_REMESSA VALUES (:ORDEM, 4321, 12, 1234, '98765', :DIGITO, :CMC7, :VALOR, :DATA, :VENC, "
         ":CLIENTE, :TIPO, :CGC, 42, :ITEM, :LINHA, 2, '0000000020000', 4)",
         {{"ORDEM", ordem},
          {"DIGITO", digito},
          {"CMC7", cmc7},
          {"VALOR", valor},
          {"DATA", rtl::Variant::fromDateTime(rtl::EncodeDate(2024, 1, 15))},
          {"VENC", rtl::Variant::fromDateTime(rtl::EncodeDate(2024, 3, 5))},
          {"CLIENTE", cliente},
          {"TIPO", tipo},
          {"CGC", cgc},
          {"ITEM", item},
          {"LINHA", ordem + 1}});
  }
  // Called after the rows are stored, because an open query would not show rows added later.
  void Abre() {
    janela->master.Open();
    janela->itens.Open();
  }
  // The writer takes the address of a pointer to the host, so each test keeps this result in a
  // variable of its own.
  TCustodiaHost* host() { return janela.get(); }
};

// In order: bank 237, agency 1234, check digit 5, compensation 018, cheque 000123, type 5, check
// digit 7, account 0001234567, check digit 8; 3 + 4 + 1 + 3 + 6 + 1 + 1 + 10 + 1 make 30 digits.
const QString kCMC7 = QStringLiteral("237123450180001235700012345678");

// Checks the whole path from two stored cheques to the records: one header, one detail for each
// cheque and one trailer. The second cheque has no client and no CGC, to show what the writer puts
// where there is nothing.
TEST_F(CustodiaRemessa, WritesHeaderDetailsAndTrailerInTheWindowsCodePage) {
  Cheque(1, kCMC7, "0000000012345", 900, "J", "12345678000195", 7);
  Cheque(2, "341987610230004561900098765432", "0000000007655", rtl::Variant(), "F", "", 8);
  Abre();
  TCustodiaHost* h = host();
  GeraRemessaCustodiaBradesco(&h);
  EXPECT_TRUE(caixas.empty());

  const QByteArray bytes = LeArquivo(janela->arquivo);
  const QList<QByteArray> linhas = bytes.split('\n');
  ASSERT_EQ(linhas.size(), 5);  // four records and the empty rest after the last CR LF
  EXPECT_TRUE(linhas[4].isEmpty());
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(linhas[i].size(), 251) << i;  // 250 characters and the CR
    EXPECT_TRUE(linhas[i].endsWith('\r'));
  }
  // Record type 0, the date, CUSTODIA, the company 4321 in 11 positions, the time, bank 237, the
  // agency in 5, the account in 13, its digit X, a blank and the branch in 5: 62 positions.
  EXPECT_EQ(linhas[0].left(62), QByteArray("020240110CUSTODIA00000004321090507237012340000000098765X 00012"));
  // The CMC-7 is taken apart and put in another order: type 1, compensation 018, bank 237, agency
  // 1234, digit 7, the account widened from 10 to 12 positions, digit 5, cheque 000123 and digit
  // 8.
  EXPECT_EQ(linhas[1].left(32), QByteArray("10182371234700000123456750001238"));
  // The 14 digits of the company's number spread over 16 positions: 12345678 as 012345678, 0001 as
  // 00001, then 95.
  EXPECT_EQ(linhas[1].mid(66, 16), QByteArray("0123456780000195"));
  EXPECT_EQ(linhas[2].left(32), QByteArray("10233419876900000987654310004562"));
  // Without client and number the places are filled with zeros, not blanks.
  EXPECT_EQ(linhas[2].mid(66, 19), QByteArray(19, '0'));
  EXPECT_EQ(linhas[2].mid(115, 4), QByteArray("0006"));
  // Positions 181 to 190 hold the line number: 2 and 3 for the details, 4 for the trailer.
  EXPECT_EQ(linhas[1].mid(180, 10), QByteArray("0000000002"));
  EXPECT_EQ(linhas[2].mid(180, 10), QByteArray("0000000003"));
  // Record type 9, the date, CUSTODIA, the count 2 in 9 positions and the total 20000 in 17, which
  // ends at position 43.
  EXPECT_EQ(linhas[3].left(43), QByteArray("920240110CUSTODIA00000000200000000000020000"));
  EXPECT_EQ(linhas[3].mid(180, 10), QByteArray("0000000004"));
}

TEST_F(CustodiaRemessa, TextIsWrittenInTheWindowsCodePage) {
  Cheque(1, kCMC7, "0000000012345", 900, "J", "12345678000195", 7, QString::fromUtf16(u"\u00C7"));
  Abre();
  TCustodiaHost* h = host();
  GeraRemessaCustodiaBradesco(&h);
  const QList<QByteArray> linhas = LeArquivo(janela->arquivo).split('\n');
  ASSERT_GE(linhas.size(), 1);
  // 250 positions and the CR. In UTF-8 the letter would take two bytes, making the record 252 long
  // and shifting whatever follows it.
  ASSERT_EQ(linhas[0].size(), 251);
  EXPECT_EQ(static_cast<unsigned char>(linhas[0].at(55)), 0xC7);  // position 56: one byte
}

// A character that the Windows code page has not is refused with its item and field, leaving no file.
TEST_F(CustodiaRemessa, CharacterOutsideTheCodePageIsRefused) {
  Cheque(1, kCMC7, "0000000012345", 900, "J", "12345678000195", 7);
  // U+0141 has no place in the Windows code page. The faulty cheque is the second, so the refusal
  // comes after a good record has been prepared and still must leave no file.
  Cheque(2, "341987610230004561900098765432", "0000000007655", 900, "F", QString::fromUtf16(u"123\u0141").toUtf8().constData(), 8);
  Abre();
  TCustodiaHost* h = host();
  // The clerk has already been told by the message box, so what reaches the caller is EAbort, the
  // exception that carries no further message.
  EXPECT_THROW(GeraRemessaCustodiaBradesco(&h), rtl::EAbort);
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].Text, QString::fromUtf16(u"O campo CGC do item 8 da custódia tem um caractere que o arquivo de "
                                               u"remessa não comporta: \"123\u0141\""));
  EXPECT_EQ(caixas[0].Type, ui::mtError);
  EXPECT_FALSE(QFile::exists(janela->arquivo));
}

// A value wider than its place in the record is refused with its field and item, leaving no file;
// leading zeros beyond the place are only zeros.
TEST_F(CustodiaRemessa, ValuesWiderThanTheirFieldAreRefused) {
  // atribuicao is the text put after SET. Without a WHERE it changes both cheques and the message
  // names item 7, the first; with ORDEM = 2 it names item 8.
  const struct {
    const char* atribuicao;
    const char* mensagem;   // empty: the file is written
  } casos[] = {
      {"CODIGO_AGENCIA = 123456", "O campo CODIGO_AGENCIA do item 7 da custódia não cabe nas 5 posições do arquivo de remessa: \"123456\""},
      {"NUMERO_CONTA = '12345678901234'", "O campo NUMERO_CONTA do item 7 da custódia não cabe nas 13 posições do arquivo de remessa: \"12345678901234\""},
      {"DIGITO = 'XY'", "O campo DIGITO do item 7 da custódia não cabe nas 1 posições do arquivo de remessa: \"XY\""},
      {"ID_CUSTODIA_CHEQUE = 12345678", "O campo ID_CUSTODIA_CHEQUE do item 7 da custódia não cabe nas 7 posições do arquivo de remessa: \"12345678\""},
      {"VALOR_CHEQUE = '123456789012345678' WHERE ORDEM = 2", "O campo VALOR_CHEQUE do item 8 da custódia não cabe nas 17 posições do arquivo de remessa: \"123456789012345678\""},
      {"CGC = '123456789012' WHERE ORDEM = 2", "O campo CGC do item 8 da custódia não cabe nas 11 posições do arquivo de remessa: \"123456789012\""},
      {"NUMERO_CONTA = '000000000098765'", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.atribuicao);
    Exec("DELETE FROM TESTE_REMESSA");
    Cheque(1, kCMC7, "0000000012345", 900, "J", "12345678000195", 7);
    Cheque(2, "341987610230004561900098765432", "0000000007655", 900, "F", "12345678901", 8);
    Exec(QStringLiteral("UPDATE TESTE_REMESSA SET %1").arg(QLatin1String(caso.atribuicao)));
    // The query has to run again to show the changed rows, so it is closed before Abre opens it.
    janela->itens.Close();
    Abre();
    // Removed each round, so that the check for no file speaks about this case and not about one
    // written earlier.
    QFile::remove(janela->arquivo);
    caixas.clear();
    TCustodiaHost* h = host();
    // '000000000098765' has 15 characters for 13 positions, but the two in excess are zeros; the
    // file is written with 0000000098765.
    if (*caso.mensagem == 0) {
      GeraRemessaCustodiaBradesco(&h);
      EXPECT_TRUE(caixas.empty());
      const QList<QByteArray> linhas = LeArquivo(janela->arquivo).split('\n');
      ASSERT_EQ(linhas.size(), 5);
      EXPECT_EQ(linhas[0].mid(42, 13), QByteArray("0000000098765"));
      continue;
    }
    // One box, then EAbort, and no file: each width is checked before the target appears.
    EXPECT_THROW(GeraRemessaCustodiaBradesco(&h), rtl::EAbort);
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].Text, QString::fromUtf8(caso.mensagem));
    EXPECT_FALSE(QFile::exists(janela->arquivo));
  }
}

// A write cut short (a full disk) is an error, and the file it was to replace stays as it was.
TEST_F(CustodiaRemessa, AWriteCutShortKeepsTheEarlierFile) {
  Cheque(1, kCMC7, "0000000012345", 900, "J", "12345678000195", 7);
  Abre();
  {
    // The block closes the file, so "antigo" is on disk before the writer starts.
    QFile antigo(janela->arquivo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
  }
  TCustodiaHost* h = host();
  {
    // One cheque makes three records of 252 bytes with their CR LF, 756 in all, so a limit of 300
    // stops the write part-way. The block ends the limit before the folder is examined.
    testes::LimiteDeArquivo limite(300);
    ASSERT_TRUE(limite.ok());
    EXPECT_THROW(GeraRemessaCustodiaBradesco(&h), rtl::Exception);
  }
  EXPECT_EQ(LeArquivo(janela->arquivo), QByteArray("antigo"));
  // Just the earlier file is there. Hidden files are counted too, so a partly written temporary
  // would show.
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A remittance of many cheques shows their count; the clerk's "Cancelar" stops it before the file is
// written, so the earlier file stays as it was.
TEST_F(CustodiaRemessa, ShowsItsCountAndACancelWritesNoFile) {
  for (int i = 1; i <= 3; ++i) Cheque(i, kCMC7, "0000000012345", 900, "J", "12345678000195", 6 + i);
  Abre();
  {
    QFile antigo(janela->arquivo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
  }
  std::vector<int> passos;
  // Called by the progress object with the number of cheques done. The callback is shared by the
  // program and refers to the local passos, so it must be cleared before this test returns.
  ui::TProgress::Watcher() = [&](ui::TProgress& p) {
    passos.push_back(p.Done());
    EXPECT_EQ(p.Total(), 3);
    EXPECT_TRUE(p.Cancellable());
    // Cancels after the first of three cheques, while the work is under way.
    if (p.Done() == 1) p.Cancel();
  };
  TCustodiaHost* h = host();
  EXPECT_THROW(GeraRemessaCustodiaBradesco(&h), rtl::EAbort);
  ui::TProgress::Watcher() = nullptr;
  // Reported once before the first cheque and once after it; nothing follows the cancel, so the
  // remaining cheques were not worked through.
  EXPECT_EQ(passos, (std::vector<int>{0, 1}));
  EXPECT_EQ(LeArquivo(janela->arquivo), QByteArray("antigo"));
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// With no items there is nowhere to read agency, account, count or total from, so their places
// hold zeros, while the date and time still come from the master.
TEST_F(CustodiaRemessa, EmptyBatchGivesHeaderAndTrailerOnly) {
  Abre();
  TCustodiaHost* h = host();
  GeraRemessaCustodiaBradesco(&h);
  const QString esperado = "020240110CUSTODIA00000000000090507237" + QString(5 + 13, QLatin1Char('0')) + "  00000" +
                           QString(118, QLatin1Char(' ')) + "0000000001" + QString(60, QLatin1Char(' ')) + "\r\n" +
                           "920240110CUSTODIA" + QString(26, QLatin1Char('0')) + QString(137, QLatin1Char(' ')) +
                           QString(10, QLatin1Char('0')) + QString(60, QLatin1Char(' ')) + "\r\n";
  EXPECT_EQ(QString::fromLatin1(LeArquivo(janela->arquivo)), esperado);
}

// The limit of 21 applies to the file's own name and not to its whole path, which is longer here
// in both cases. 22 letters are refused and 21 pass.
TEST_F(CustodiaRemessa, RefusesLongFileNamesAndBadCMC7WithoutTouchingTheFile) {
  Cheque(1, kCMC7, "0000000012345", 900, "J", "12345678000195", 7);
  Abre();
  TCustodiaHost* h = host();

  janela->arquivo = pasta.filePath(QString(22, QLatin1Char('a')));
  EXPECT_THROW(GeraRemessaCustodiaBradesco(&h), rtl::EAbort);
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].Text, QStringLiteral("O nome do arquivo não pode exceder 21 caracteres"));
  EXPECT_EQ(caixas[0].Type, ui::mtError);
  EXPECT_FALSE(QFile::exists(janela->arquivo));

  caixas.clear();
  janela->arquivo = pasta.filePath(QString(21, QLatin1Char('a')));
  GeraRemessaCustodiaBradesco(&h);
  EXPECT_TRUE(caixas.empty());
  const QByteArray antes = LeArquivo(janela->arquivo);
  // Guards the comparison at the end: LeArquivo gives an empty array for a missing file too, and
  // two empty arrays would be equal.
  ASSERT_FALSE(antes.isEmpty());

  // A second cheque with a short CMC-7: refused, and the earlier file stays as it was.
  Cheque(2, "23712345018000123", "0000000000100", 900, "J", "12345678000195", 8);
  // Opened again so that the cheque just added is seen. Its CMC-7 ends after the cheque number,
  // with 17 digits in place of 30.
  janela->itens.Close();
  janela->itens.Open();
  EXPECT_THROW(GeraRemessaCustodiaBradesco(&h), rtl::EAbort);
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_TRUE(caixas[0].Text.contains(QStringLiteral("30 dígitos")));
  EXPECT_EQ(LeArquivo(janela->arquivo), antes);
}

// ---- Return ----

const QString kCabecalho = Linha({{1, "02"}, {48, "1234"}, {56, "0001234567"}, {78, "COMPE"}});

// A cheque line for the CMC-7 of kCMC7: compensation 018, bank 237, agency 1234, C2 5, account
// 000001234567, C1 7, cheque 000123, C3 8, type 5; item in 132-144.
QString LinhaCheque(const QString& item, const QString& numero = QStringLiteral("000123")) {
  // Positions count from 1. The account takes 12 places here but 10 in the CMC-7, so finding a
  // cheque by its CMC-7 means dropping two leading zeros and putting the parts back in the order
  // of kCMC7. An item that is empty or all zeros calls for that search.
  return Linha({{1, "018"}, {4, "237"}, {7, "1234"}, {11, "5"}, {12, "000001234567"}, {24, "7"}, {25, numero},
                {31, "8"}, {40, "X"}, {51, "5"}, {132, item}});
}

class CustodiaRetorno : public Custodia {
 protected:
  // Two cheques whose CMC-7 differs just in the cheque number, 000123 and 000124, each with two
  // custody items. A search by CMC-7 must settle on the latest: 9 for cheque 500 and 12 for cheque
  // 501.
  void SetUp() override {
    Custodia::SetUp();
    const QString cheque = "INSERT INTO KOLVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_BARRA) VALUES ";
    Exec(cheque + "(500, '" + kCMC7 + "')");
    Exec(cheque + "(501, '237123450180001245700012345678')");
    const QString item =
        "INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE_ITEM (ID_CUSTODIA_CHEQUE_ITEM, ID_CUSTODIA_CHEQUE, SEQUENCIAL_CHEQUE_PRE) VALUES ";
    Exec(item + "(7, 42, 500)");
    Exec(item + "(9, 43, 500)");   // the latest item of cheque 500
    Exec(item + "(11, 43, 501)");
    Exec(item + "(12, 43, 501)");
    // The statement by which an appended row is stored; its parameters carry the names of the
    // dataset's fields.
    upd.InsertSQL.SetText(
        "INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM (ID_CUSTODIA_RETORNO_ITEM, ID_CUSTODIA_CHEQUE_RETORNO, "
        "ID_CUSTODIA_CHEQUE_ITEM) VALUES (:ID_CUSTODIA_RETORNO_ITEM, :ID_CUSTODIA_CHEQUE_RETORNO, :ID_CUSTODIA_CHEQUE_ITEM)");
    // 77 is the return that the master's row names in Arquivo, so rows stored under another
    // return, such as 70, do not appear in this dataset.
    janela->itens.SQL.SetText(
        "SELECT ID_CUSTODIA_RETORNO_ITEM, ID_CUSTODIA_CHEQUE_RETORNO, ID_CUSTODIA_CHEQUE_ITEM "
        "FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM WHERE ID_CUSTODIA_CHEQUE_RETORNO = 77");
    // Appended rows wait in memory until they are applied. That is what lets the reader give up a
    // whole file after some of its lines have been accepted.
    janela->itens.CachedUpdates = true;
    janela->itens.UpdateObject = &upd;
    upd.DataSet = &janela->itens;
  }
  // Writes the return file and opens the window's datasets on it.
  void Arquivo(const QStringList& linhas, int agencia = 1234, long long conta = 1234567) {
    // The callers that use this more than once close both datasets first, because the master gets
    // a new query text and the items have to be read anew.
    const QString caminho = pasta.filePath("RETORNO.RET");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte for each position, with CR LF after the last line as well. An empty list gives a
    // file of no bytes, not one empty line.
    f.write((linhas.join("\r\n") + (linhas.isEmpty() ? "" : "\r\n")).toLatin1());
    f.close();
    // The agency and account stand for what the clerk chose in the window. The reader compares
    // them with those in the file's header.
    janela->master.SQL.SetText(QStringLiteral("SELECT '%1' NOME_ARQUIVO, %2 CODIGO_AGENCIA, %3 NUMERO_CONTA, "
                                              "77 ID_CUSTODIA_CHEQUE_RETORNO FROM DUAL")
                                   .arg(caminho)
                                   .arg(agencia)
                                   .arg(conta));
    janela->master.Open();
    janela->itens.Open();
  }
  void Le() {
    TCustodiaHost* h = janela.get();
    LeRetornoCustodiaBradesco(&h);
  }
  // What a refusal must leave behind: one box of the given kind, EAbort, the master still in
  // editing so that the clerk can choose another file, and no row in the dataset, in the pending
  // updates or in the table.
  void EsperaRecusa(const QString& texto, ui::TMsgDlgType tipo) {
    TCustodiaHost* h = janela.get();
    EXPECT_THROW(LeRetornoCustodiaBradesco(&h), rtl::EAbort);
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].Text, texto);
    EXPECT_EQ(caixas[0].Type, tipo);
    EXPECT_EQ(janela->master.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(janela->itens.RecordCount(), 0);
    EXPECT_FALSE(janela->itens.UpdatesPending());
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM").toInt(), 0);
  }
  // Takes a number from the sequence and so uses it up: the next row stored gets this value + 1.
  int ProximoItem() { return Um("SELECT KOLVA_FIN.SQ_CUSTODIA_RETORNO_ITEM.NEXTVAL FROM DUAL").toInt(); }

  db::TUpdateSQL upd;
};

// Shows the three ways to an item: by its number, by CMC-7 when the number is all zeros, and by
// CMC-7 when it is blank. The lines that begin with 9 are passed over without ending the reading.
TEST_F(CustodiaRetorno, AppendsOneItemPerChequeLineAndAppliesThem) {
  Arquivo({kCabecalho,
           LinhaCheque("0000000000007"),
           Linha({{1, "9"}, {60, "trailer de lote"}}),
           LinhaCheque(QString(13, QLatin1Char('0'))),  // no item number: found by its CMC-7 (latest item, 9)
           LinhaCheque("", "000124"),                    // the CMC-7 of cheque 501: item 12
           Linha({{1, QString(47, QLatin1Char('9'))}})});
  // Asked before the reading, because the call itself takes one number and the first line gets the
  // next.
  const int primeiraChave = ProximoItem() + 1;
  Le();
  EXPECT_TRUE(caixas.empty());
  EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM WHERE ID_CUSTODIA_CHEQUE_RETORNO = 77").toInt(), 3);
  db::TQuery gravados;
  gravados.SQL.SetText("SELECT ID_CUSTODIA_CHEQUE_ITEM FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM "
                       "ORDER BY ID_CUSTODIA_RETORNO_ITEM");
  gravados.Open();
  QStringList itens;
  for (; !gravados.Eof(); gravados.Next()) itens << gravados.Fields(0).AsString();
  // Read in key order, the items follow the lines of the file: 7 by number, 9 and 12 as the latest
  // of their cheques.
  EXPECT_EQ(itens, (QStringList{"7", "9", "12"}));
  EXPECT_EQ(Um("SELECT MIN(ID_CUSTODIA_RETORNO_ITEM) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM").toInt(), primeiraChave);
  EXPECT_EQ(janela->itens.RecordCount(), 3);
}

// The header is checked before the cheque lines, and its refusals are warnings, not errors. The
// cases are an empty file, a header without its 02 and with CMPE for COMPE, a different agency and
// a different account. The header's 0001234567 passes for 1234567 in the other tests, so the
// account is compared without its leading zeros.
TEST_F(CustodiaRetorno, HeaderRefusals) {
  struct Caso {
    QStringList linhas;
    int agencia;
    long long conta;
    QString mensagem;
  } casos[] = {
      {{}, 1234, 1234567,
       "O Arquivo que está sendo importado não satisfaz o layout de retorno. Por favor verifique!"},
      {{Linha({{48, "1234"}, {56, "0001234567"}, {78, "CMPE"}}), LinhaCheque("7")}, 1234, 1234567,
       "O Arquivo que está sendo importado não satisfaz o layout de retorno. Por favor verifique!"},
      {{kCabecalho, LinhaCheque("7")}, 4321, 1234567,
       "O Arquivo que está sendo importado pertence a outra Agência. Por favor verifique!"},
      {{kCabecalho, LinhaCheque("7")}, 1234, 7654321,
       "O Arquivo que está sendo importado não pertence a Conta Corrente informada. Por favor verifique a Conta!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensagem.toStdString());
    caixas.clear();
    // Both datasets are still open from the case before, and the master is about to get another
    // query.
    janela->master.Close();
    janela->itens.Close();
    Arquivo(c.linhas, c.agencia, c.conta);
    EsperaRecusa(c.mensagem, ui::mtWarning);
  }
}

// A fault in one line takes back the lines accepted before it. Several cases put a good cheque
// first for that reason, so there is something to cancel.
TEST_F(CustodiaRetorno, LineRefusalsCancelEverythingAppendedFromTheFile) {
  // The line number in the message counts the header as 1 and includes the lines that are passed
  // over, so it matches what the clerk sees in an editor.
  const QString prefixo = QStringLiteral("Não foi possível importar os dados do arquivo selecionado! ");
  struct Caso {
    QStringList linhas;
    QString detalhe;
  } casos[] = {
      {{kCabecalho, LinhaCheque("0000000000007"), LinhaCheque("0000000000099")},
       "Item da custódia não encontrado: 99. Linha: 3"},
      {{kCabecalho, Linha({{1, "9"}}), LinhaCheque("", "000999")},
       "Cheque não encontrado: " + LinhaCheque("", "000999").left(53).trimmed() + ". Linha: 3"},
      // two lines of one file for the same custody item
      {{kCabecalho, LinhaCheque("0000000000007"), LinhaCheque("7")},
       "Existem registros que já foram importados anteriormente. Linha: 3"},
      // an item number that is no number, not the database's conversion error
      {{kCabecalho, LinhaCheque("0000000000007"), LinhaCheque("00000000012AB")},
       "Número do item da custódia inválido: 12AB. Linha: 3"},
      // a line cut inside the item number would read item 7 from 0000000000079
      {{kCabecalho, Linha({{1, "9"}}), LinhaCheque("0000000000009"), LinhaCheque("0000000000079").left(143)},
       "Registro incompleto: a linha tem 143 posições, o registro de cheque tem pelo menos 144. Linha: 4"},
      {{kCabecalho, LinhaCheque("0000000000007"), LinhaCheque("").left(53)},
       "Registro incompleto: a linha tem 53 posições, o registro de cheque tem pelo menos 144. Linha: 3"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.detalhe.toStdString());
    caixas.clear();
    janela->master.Close();
    janela->itens.Close();
    Arquivo(c.linhas);
    EsperaRecusa(prefixo + c.detalhe, ui::mtError);
  }
}

// The database's own errors of a line cancel what the file appended, with the line's number.
TEST_F(CustodiaRetorno, DatabaseErrorsOfALineCancelTheFile) {
  // A second pre-dated cheque with the CMC-7 of cheque 500: the look-up by CMC-7 has two rows.
  Exec("INSERT INTO KOLVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_BARRA) VALUES (502, '" + kCMC7 + "')");
  // The first line is good and names its item; the second has no number and is looked up by the
  // CMC-7 that cheques 500 and 502 now share.
  Arquivo({kCabecalho, LinhaCheque("0000000000011"), LinhaCheque("")});
  TCustodiaHost* h = janela.get();
  EXPECT_THROW(LeRetornoCustodiaBradesco(&h), rtl::EAbort);
  ASSERT_EQ(caixas.size(), 1u);
  // The database's own text is kept in the message, between the usual opening and the line number.
  EXPECT_EQ(caixas[0].Text, QStringLiteral("Não foi possível importar os dados do arquivo selecionado! "
                                           "ORA-01427: single-row subquery returns more than one row. Linha: 3"));
  EXPECT_EQ(caixas[0].Type, ui::mtError);
  EXPECT_EQ(janela->master.State(), db::TDataSetState::dsEdit);
  EXPECT_EQ(janela->itens.RecordCount(), 0);
  EXPECT_FALSE(janela->itens.UpdatesPending());
  EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM").toInt(), 0);
}

// An apply that fails leaves nothing stored and nothing pending, and the master in editing.
TEST_F(CustodiaRetorno, AFailingApplyCancelsTheFile) {
  // The key that the second line's row will take is already stored (for another item).
  const int segunda = ProximoItem() + 2;
  Exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM (ID_CUSTODIA_RETORNO_ITEM, "
                      "ID_CUSTODIA_CHEQUE_RETORNO, ID_CUSTODIA_CHEQUE_ITEM) VALUES (%1, 70, 12)")
           .arg(segunda));
  // Both lines are accepted while reading, so the failure comes when the rows are applied and the
  // first one has already gone to the database.
  Arquivo({kCabecalho, LinhaCheque("0000000000007"), LinhaCheque("0000000000011")});
  TCustodiaHost* h = janela.get();
  EXPECT_THROW(LeRetornoCustodiaBradesco(&h), rtl::EAbort);
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_TRUE(caixas[0].Text.startsWith(QStringLiteral("Não foi possível importar os dados do arquivo selecionado! ")))
      << caixas[0].Text.toStdString();
  EXPECT_TRUE(caixas[0].Text.contains(QStringLiteral("ORA-00001"))) << caixas[0].Text.toStdString();
  EXPECT_EQ(janela->master.State(), db::TDataSetState::dsEdit);
  EXPECT_EQ(janela->itens.RecordCount(), 0);
  EXPECT_FALSE(janela->itens.UpdatesPending());
  // Just the row stored by the test itself, under return 70; the first row of the file was taken
  // back with the second.
  EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM").toInt(), 1);
}

// Inside a transaction the host keeps open, a second row that the database refuses takes the first
// row of the file back with it: the host's transaction holds only the host's own work, and its next
// commit writes no row of the file.
TEST_F(CustodiaRetorno, InsideTheHostsTransactionARefusedRowLeavesNoRowOfTheFile) {
  // Makes the database refuse an insert for item 11 alone, so the row for item 7 goes in first and
  // has to be taken out again.
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_item_11"), QStringLiteral("KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM"),
                                    QStringLiteral("INSERT"), QStringLiteral("NEW.ID_CUSTODIA_CHEQUE_ITEM = 11"),
                                    QStringLiteral("item recusado")));
  // Started before the import, so the reader finds a transaction that it did not open and must not
  // end.
  database->StartTransaction();
  Exec("INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM (ID_CUSTODIA_RETORNO_ITEM, ID_CUSTODIA_CHEQUE_RETORNO, "
       "ID_CUSTODIA_CHEQUE_ITEM) VALUES (1000, 70, 9)");   // the host's own work in its transaction
  Arquivo({kCabecalho, LinhaCheque("0000000000007"), LinhaCheque("0000000000011")});
  TCustodiaHost* h = janela.get();
  EXPECT_THROW(LeRetornoCustodiaBradesco(&h), rtl::EAbort);
  ASSERT_EQ(caixas.size(), 1u);
  // No line number here: the refusal comes while the rows are being applied, after the reading is
  // over.
  EXPECT_EQ(caixas[0].Text, QStringLiteral("Não foi possível importar os dados do arquivo selecionado! ORA-20001: item recusado"));
  EXPECT_TRUE(database->InTransaction());   // still the host's to commit or roll back
  EXPECT_EQ(janela->master.State(), db::TDataSetState::dsEdit);
  EXPECT_EQ(janela->itens.RecordCount(), 0);
  EXPECT_FALSE(janela->itens.UpdatesPending());
  // Asked inside the transaction, which would show a row of the file even before a commit.
  EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM WHERE ID_CUSTODIA_CHEQUE_RETORNO = 77").toInt(), 0);
  database->Commit();
  // After the commit just the host's own row is stored, the one for item 9: the import undid its
  // part and nothing more.
  EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM").toInt(), 1);
  EXPECT_EQ(Um("SELECT ID_CUSTODIA_CHEQUE_ITEM FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM").toInt(), 9);

  // The same file once the cause is gone, again inside a transaction of the host: both rows join it.
  ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_item_11"), QStringLiteral("KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM")));
  caixas.clear();
  janela->master.Close();
  janela->itens.Close();
  database->StartTransaction();
  Arquivo({kCabecalho, LinhaCheque("0000000000007"), LinhaCheque("0000000000011")});
  Le();
  EXPECT_TRUE(caixas.empty());
  // A successful import does not commit either; both rows become final with the host's Commit
  // below.
  EXPECT_TRUE(database->InTransaction());
  database->Commit();
  EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM WHERE ID_CUSTODIA_CHEQUE_RETORNO = 77").toInt(), 2);
}

// The check for repeated items covers the whole table and not just the current return: item 9 was
// stored under return 70 and is refused under 77.
TEST_F(CustodiaRetorno, AnItemReturnedByAnEarlierFileIsRefused) {
  Exec("INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM (ID_CUSTODIA_RETORNO_ITEM, ID_CUSTODIA_CHEQUE_RETORNO, "
       "ID_CUSTODIA_CHEQUE_ITEM) VALUES (1000, 70, 9)");
  Arquivo({kCabecalho, LinhaCheque("0000000000007"), LinhaCheque(QString())});  // the second finds item 9
  TCustodiaHost* h = janela.get();
  EXPECT_THROW(LeRetornoCustodiaBradesco(&h), rtl::EAbort);
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].Text, QStringLiteral("Não foi possível importar os dados do arquivo selecionado! "
                                           "Existem registros que já foram importados anteriormente. Linha: 3"));
  EXPECT_EQ(janela->itens.RecordCount(), 0);
  EXPECT_EQ(Um("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM").toInt(), 1);
}

// No file chosen, or one that is not there: an error in Portuguese saying what to do, and nothing read.
TEST_F(CustodiaRetorno, MissingFileIsToldInPortuguese) {
  // mensagem is the start of the expected text, because the reason after the file name depends on
  // the system and its language.
  const struct {
    const char* arquivo;
    const char* mensagem;
  } casos[] = {
      {"", "Nenhum arquivo de retorno foi escolhido. Escolha o arquivo de retorno da custódia e importe de novo."},
      // The reason as the system words it in the session's language, or in ours where it words it in English.
      {"/nao/existe/RET.RET", "Não foi possível abrir o arquivo de retorno /nao/existe/RET.RET: "},
  };
  for (const auto& c : casos) {
    janela->master.Close();
    janela->itens.Close();
    // The query is written here and not through Arquivo, which would create the file that has to
    // be missing.
    janela->master.SQL.SetText(QStringLiteral("SELECT '%1' NOME_ARQUIVO, 1234 CODIGO_AGENCIA, 1234567 NUMERO_CONTA, "
                                              "77 ID_CUSTODIA_CHEQUE_RETORNO FROM DUAL")
                                   .arg(QString::fromUtf8(c.arquivo)));
    janela->master.Open();
    janela->itens.Open();
    TCustodiaHost* h = janela.get();
    // The two kinds of exception are told apart: EAbort would leave the clerk without a word,
    // since no box was shown, so it counts as a failure even though it stops the import.
    try {
      LeRetornoCustodiaBradesco(&h);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EAbort&) {
      ADD_FAILURE() << "silent abort";
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.mensagem))) << e.message().toStdString();
      // The system's usual English wordings must not come through to a clerk who reads Portuguese.
      for (const char* ingles : {"No such file", "Unknown error", "No file name"})
        EXPECT_FALSE(e.message().contains(QLatin1String(ingles))) << e.message().toStdString();
    }
    EXPECT_EQ(janela->itens.RecordCount(), 0);
  }
  // Unlike the refusals above, these errors travel in the exception itself and the reader shows no
  // box of its own.
  EXPECT_TRUE(caixas.empty());
}

}  // namespace
