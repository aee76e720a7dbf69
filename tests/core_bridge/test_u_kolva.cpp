// The shared database routines on the real embedded database (on the test server in the program
// built with KOLVA_TEST_ON_POSTGRESQL).
#include <QImage>
#include <QBuffer>

#include "core/u_kolva.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "tests/core_bridge/fixture.h"

using rtl::Variant;

namespace {

using UKolva = DbFixture;

TEST_F(UKolva, CompanyUserAndClock) {
  EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
  EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
  EXPECT_EQ(NomeEmpresa(2), QStringLiteral("KOLVA DISTRIBUIDORA S.A."));
  EXPECT_EQ(NomeEmpresa(1), QStringLiteral("KOLVA COMÉRCIO E INDÚSTRIA LTDA"));
  EXPECT_EQ(NomeEmpresa(99), QString());

  setCompany(5);
  EXPECT_EQ(EmpresaAtual().toInt(), 5);
  EXPECT_EQ(RamoAtividadeEmpresa(2), QStringLiteral("Comércio"));
  EXPECT_EQ(RamoAtividadeEmpresa(99), QString());

  setUser(QStringLiteral("MARIA"), 321);
  EXPECT_EQ(UsuarioBanco(), QStringLiteral("MARIA"));
  EXPECT_EQ(CodigoUsuarioBanco(), 321);

#ifdef KOLVA_TEST_ON_POSTGRESQL
  const double adiante = 0;   // the test server's clock is this machine's
#else
  const double adiante = 2.0;
  erpdb::SetServerClockOffset(handle, adiante);
#endif
  const double diff = DataHoraServidor() - rtl::Now();
  EXPECT_NEAR(diff, adiante, 2.0 / 86400);   // SYSDATE keeps whole seconds

  EXPECT_EQ(EntidadeAtiva(1), 1);
  EXPECT_EQ(EntidadeAtiva(2), 0);
  EXPECT_EQ(EntidadeAtiva(99), 0);
}

TEST_F(UKolva, CompanyLogo) {
  EXPECT_EQ(LogotipoEmpresa(), nullptr);   // company 1 has no logo
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  db::TQuery q;
  q.SQL.Add(QStringLiteral("UPDATE KOLVA_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = 2"));
  q.ParamByName(QStringLiteral("LOGO")).SetAsBlob(png);
  q.ExecSQL();
  setCompany(2);
  auto logo = LogotipoEmpresa();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->size(), QSize(4, 3));
}

TEST_F(UKolva, BuscaValorAndBuscaRegistro) {
  // The agency 12 exists in the demo data; 99 does not.
  EXPECT_EQ(BuscaValor("KOLVA_FIN.Agencia", "sequencial_agencia", "codigo_agencia", "", 12).toInt(), 7);
  EXPECT_TRUE(BuscaValor("KOLVA_FIN.Agencia", "sequencial_agencia", "codigo_agencia", "", 99).isNull());
  EXPECT_TRUE(BuscaValor("KOLVA_FIN.Agencia", "sequencial_agencia", "codigo_agencia", "codigo_banco = 1", 12).isNull());
  EXPECT_EQ(BuscaValor("KOLVA_FIN.Agencia", "nome || '-' || digito_agencia", "codigo_agencia", "codigo_banco = 237",
                       QStringLiteral("12"))
                .toString(),
            QStringLiteral("Agência Centro-3"));

  auto reg = BuscaRegistro("KOLVA_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO", "CODIGO_EMPRESA", "", 2);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->Count(), 3);
  EXPECT_EQ(reg->ParamByName("RAZAO_SOCIAL").AsString(), QStringLiteral("Kolva Distribuidora S.A."));
  EXPECT_EQ(reg->ParamByName("CODIGO_EMPRESA").AsString(), QStringLiteral("2"));
  EXPECT_EQ(reg->ParamByName("LOGOTIPO").AsString(), QString());
  EXPECT_EQ(reg->ParamByName("RAZAO_SOCIAL").ParamType, db::TParamType::ptInputOutput);
  EXPECT_EQ(BuscaRegistro("KOLVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 42), nullptr);
}

TEST_F(UKolva, ConfigKolvaAndAbreConsulta) {
  EXPECT_EQ(ConfigKolva("NOME_SISTEMA").toString(), QStringLiteral("Kolva ERP"));
  EXPECT_EQ(ConfigKolva("utiliza_emitente_titulo").toInt(), 0);
  db::TQuery* consulta = nullptr;
  std::unique_ptr<db::TQuery> dono(AbreConsulta(consulta, "SELECT CODIGO_EMPRESA FROM KOLVA_FIS.EMPRESA ORDER BY 1"));
  ASSERT_EQ(consulta, dono.get());
  EXPECT_TRUE(consulta->Active());
  EXPECT_EQ(consulta->RecordCount(), 3);

  db::TQuery del;
  del.SQL.Add("DELETE FROM KOLVA.CONFIG_KOLVA");
  del.ExecSQL();
  EXPECT_TRUE(ConfigKolva("NOME_SISTEMA").isNull());
}

// While a window opens, the configuration row is read once for all its columns; once it has opened,
// every call reads the row again (another desk may have changed it).
TEST_F(UKolva, AWindowsOpeningReadsTheConfigurationOnce) {
  db::Engine& engine = db::TDatabase::Find(QStringLiteral("Data_Base"))->engine();
  auto muda = [](const char* sql) {
    db::TQuery q;
    q.SQL.Add(QString::fromLatin1(sql));
    q.ExecSQL();
  };
  {
    const TConfigKolvaLida primeira;   // the connection's first read of the row also reads its table's catalog
    ConfigKolva("NOME_SISTEMA");
  }
  {
    const TConfigKolvaLida abrindo;
    const uint64_t antes = db::pg::ServerRequests(engine);
    EXPECT_EQ(ConfigKolva("NOME_SISTEMA").toString(), QStringLiteral("Kolva ERP"));
    EXPECT_EQ(ConfigKolva("utiliza_emitente_titulo").toInt(), 0);
    EXPECT_EQ(ConfigKolva("Utiliza_Emitente_Titulo").toInt(), 0);   // a column's name in any case
#ifdef KOLVA_TEST_ON_POSTGRESQL
    EXPECT_EQ(db::pg::ServerRequests(engine) - antes, 1u);
#else
    (void)antes;
#endif
    muda("UPDATE KOLVA.CONFIG_KOLVA SET NOME_SISTEMA = 'Outro'");
    {
      const TConfigKolvaLida dentro;   // a window opened by the one opening shares its read
      EXPECT_EQ(ConfigKolva("NOME_SISTEMA").toString(), QStringLiteral("Kolva ERP"));
    }
    EXPECT_EQ(ConfigKolva("NOME_SISTEMA").toString(), QStringLiteral("Kolva ERP"));
    // a name that is no column of the row is still asked by its own statement, with its own error
    EXPECT_THROW(ConfigKolva("COLUNA_QUE_NAO_EXISTE"), rtl::Exception);
  }
  EXPECT_EQ(ConfigKolva("NOME_SISTEMA").toString(), QStringLiteral("Outro"));
  muda("DELETE FROM KOLVA.CONFIG_KOLVA");
  const TConfigKolvaLida abrindo;
  EXPECT_TRUE(ConfigKolva("NOME_SISTEMA").isNull());
}

TEST_F(UKolva, ProximaSequencia) {
  EXPECT_EQ(ProximaSequencia("KOLVA_FIN.SQ_CUSTODIA_RETORNO_ITEM"), 1.0);
  EXPECT_EQ(ProximaSequencia("  KOLVA_FIN.SQ_CUSTODIA_RETORNO_ITEM  "), 2.0);
  try {
    ProximaSequencia(" KOLVA_FIN.SQ_NAO_EXISTE ");
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Sequence KOLVA_FIN.SQ_NAO_EXISTE não existe!"));
  }
}

TEST_F(UKolva, InsereClausulaInChoosesTheColumnByType) {
  const rtl::TDateTime dia = rtl::EncodeDate(2026, 3, 15);
  struct Case {
    Variant valor;
    const char* condicao;   // what the row must satisfy; nullptr: refused
  } cases[] = {
      {Variant(12), "NUMERO = 12"},
      {Variant(70000), "NUMERO = 70000"},
      {Variant(int64_t(70000)), nullptr},   // 64-bit whole numbers are refused, small or not
      {Variant(int64_t(1) << 40), nullptr},
      {Variant(2.5), "NUMERO = 2.5"},
      {Variant::fromDateTime(dia), "DATA = TO_DATE('15/03/2026','DD/MM/YYYY')"},
      {Variant(QStringLiteral("AB'C")), "CARACTER = 'AB''C'"},
      {Variant(), nullptr},
      {Variant(true), nullptr},
      {Variant(QByteArray("xy")), nullptr},
  };
  int chave = 0;
  for (const auto& c : cases) {
    ++chave;
    SCOPED_TRACE(chave);
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = %1").arg(chave);
    if (!c.condicao) {
      try {
        InsereClausulaIn(chave, c.valor);
        ADD_FAILURE() << "accepted";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
      }
      EXPECT_EQ(one(conta).toInt(), 0);
      continue;
    }
    InsereClausulaIn(chave, c.valor);
    EXPECT_EQ(one(conta + " AND " + QString::fromUtf8(c.condicao)).toInt(), 1);
    // Only the chosen column holds the value.
    EXPECT_EQ(one(conta + " AND NVL2(NUMERO,1,0) + NVL2(DATA,1,0) + NVL2(CARACTER,1,0) = 1").toInt(), 1);
  }
  // Key list 0 with a date, then cleared without touching the other lists.
  InsereClausulaIn(0, Variant::fromDateTime(dia));
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0 AND DATA = TO_DATE('15/03/2026','DD/MM/YYYY')").toInt(), 1);
  LimpaClausulaIn(0);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0").toInt(), 0);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN").toInt(), 5);
}

// A list of keys goes in as the keys one by one do, in a few statements; a key of a kind the list
// has no column for refuses the whole list before anything is written, and a failure midway leaves
// none of it, also inside an open transaction (whose own writes stay).
TEST_F(UKolva, InsereClausulaInTakesAListWholeOrNotAtAll) {
  const rtl::TDateTime dia = rtl::EncodeDate(2026, 3, 15);
  std::vector<Variant> numeros;
  for (int k = 1; k <= 1000; ++k) numeros.push_back(k % 2 ? Variant(k) : Variant(k + 0.5));
  db::Engine& engine = db::TDatabase::Find(QStringLiteral("Data_Base"))->engine();
  InsereClausulaIn(6, numeros);   // the first list of its size adapts its statements
  const uint64_t antes = db::pg::ServerRequests(engine);
  InsereClausulaIn(7, numeros);
#ifdef KOLVA_TEST_ON_POSTGRESQL
  EXPECT_LE(db::pg::ServerRequests(engine) - antes, 20u);   // 15 x 64 + 32 + 8 keys, begin, commit
#else
  EXPECT_EQ(db::pg::ServerRequests(engine) - antes, 0u);
#endif
  EXPECT_EQ(one("SELECT COUNT(*) || ':' || SUM(NUMERO) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 7").toString(), "1000:500750");
  InsereClausulaIn(8, {Variant(2.5), Variant::fromDateTime(dia), Variant(QStringLiteral("AB'C")), Variant(12)});
  EXPECT_EQ(one("SELECT LISTAGG(NVL(TO_CHAR(NUMERO), NVL(TO_CHAR(DATA, 'DD/MM/YYYY'), CARACTER)), ';') WITHIN GROUP "
                "(ORDER BY NUMERO, DATA, CARACTER) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 8")
                .toString(),
            "2,5;12;15/03/2026;AB'C");
  InsereClausulaIn(9, std::vector<Variant>{});
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 9").toInt(), 0);

  // refused before anything is written
  try {
    InsereClausulaIn(9, {Variant(1), Variant(2), Variant(true), Variant(3)});
    ADD_FAILURE() << "accepted";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 9").toInt(), 0);
  // a text too wide for the column in the last of its statements: none of the list stays
  std::vector<Variant> textos;
  for (int k = 0; k < 600; ++k) textos.push_back(Variant(QString::number(k)));
  textos.push_back(Variant(QString(4001, QLatin1Char('x'))));
  EXPECT_THROW(InsereClausulaIn(9, textos), rtl::EDatabaseError);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 9").toInt(), 0);
  db::TDatabase& base = *db::TDatabase::Find(QStringLiteral("Data_Base"));
  base.StartTransaction();
  InsereClausulaIn(9, Variant(1));
  EXPECT_THROW(InsereClausulaIn(9, textos), rtl::EDatabaseError);
  EXPECT_TRUE(base.InTransaction());
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 9").toInt(), 1);
  textos.pop_back();
  InsereClausulaIn(9, textos);
  base.Commit();
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 9").toInt(), 601);
}

TEST(SqlText, SubstituiTextoAndJuntaLinhas) {
  EXPECT_EQ(SubstituiTexto("aXbXc", "X", "XX"), "aXXbXXc");        // no rescan of what was inserted
  EXPECT_EQ(SubstituiTexto("abc", "", "Z"), "abc");
  EXPECT_EQ(SubstituiTexto("aaa", "aa", "b"), "ba");
  EXPECT_EQ(SubstituiTexto("Abc abc", "abc", "x"), "Abc x");       // letter case counts
  EXPECT_EQ(JuntaLinhas("  select *\r\n   from dual  \n\twhere 1=1\n"), "select * from dual where 1=1");
  EXPECT_EQ(JuntaLinhas(""), "");

  db::TQuery q;
  q.SQL.Add("select :A from t where x = :A");
  q.SQL.Add("and y = 1");
  SubstituiSQL(q, ":A", ":B");
  EXPECT_EQ(q.SQL[0], "select :B from t where x = :B");
  EXPECT_EQ(q.SQL[1], "and y = 1");
}

TEST(SqlText, AlternaTrechoRoundTrips) {
  const QString off = "select * from t\r\nwhere 1 = 1\r\n/*X(R)\r\nand t.empresa = ::empresa\r\nX(R)*/\r\norder by 1\r\n";
  const QString on = "select * from t\r\nwhere 1 = 1\r\n/*X(I)*/\r\nand t.empresa = :empresa\r\n/*X(F)*/\r\norder by 1\r\n";
  EXPECT_EQ(AlternaTrechoTexto(off, {"X"}, true), on);
  EXPECT_EQ(AlternaTrechoTexto(on, {"X"}, false), off);
  EXPECT_EQ(AlternaTrechoTexto(on, {"X"}, true), on);      // already in that form
  EXPECT_EQ(AlternaTrechoTexto(off, {"Y"}, true), off);    // another tag

  // Two sections of one tag, and a second tag switched in the same call.
  const QString two = "a /*X(R) b = ::p X(R)*/ c /*X(R) d = ::q X(R)*/ /*Y(R) e = ::r Y(R)*/";
  EXPECT_EQ(AlternaTrechoTexto(two, {"X", "Y"}, true), "a /*X(I)*/ b = :p /*X(F)*/ c /*X(I)*/ d = :q /*X(F)*/ /*Y(I)*/ e = :r /*Y(F)*/");
  EXPECT_EQ(AlternaTrechoTexto(AlternaTrechoTexto(two, {"X", "Y"}, true), {"Y", "X"}, false), two);

  // A start marker without its end marker leaves the text as it is.
  const QString open = "a /*X(R) b = ::p";
  EXPECT_EQ(AlternaTrechoTexto(open, {"X"}, true), open);
  const QString openOn = "a /*X(I)*/ b = :p";
  EXPECT_EQ(AlternaTrechoTexto(openOn, {"X"}, false), openOn);
}

TEST_F(UKolva, AlternaTrechoSQLChangesTheQueryParameters) {
  db::TQuery q;
  q.SQL.SetText("SELECT CODIGO_EMPRESA FROM KOLVA_FIS.EMPRESA\nWHERE 1 = 1\n/*EMP(R)\nAND CODIGO_EMPRESA = ::empresa\nEMP(R)*/\nORDER BY 1");
  EXPECT_EQ(q.Params().Count(), 0);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
  q.Close();
  AlternaTrechoSQL(q, {"EMP"}, true);
  ASSERT_EQ(q.Params().Count(), 1);
  q.ParamByName("empresa").SetAsInteger(5);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  q.Close();
  AlternaTrechoSQL(q, {"EMP"}, false);
  EXPECT_EQ(q.Params().Count(), 0);
  EXPECT_EQ(q.SQL.Text(),
            QStringLiteral("SELECT CODIGO_EMPRESA FROM KOLVA_FIS.EMPRESA\r\nWHERE 1 = 1\r\n/*EMP(R)\r\nAND CODIGO_EMPRESA = ::empresa\r\nEMP(R)*/\r\nORDER BY 1\r\n"));
}

TEST_F(UKolva, RegistroAlterado) {
  EXPECT_FALSE(RegistroAlterado(nullptr));
  db::TQuery q;
  q.CachedUpdates = true;
  q.SQL.Add("SELECT ID_ENTIDADE, NOME, ATIVA FROM KOLVA_VEN.ENTIDADE ORDER BY ID_ENTIDADE");
  EXPECT_FALSE(RegistroAlterado(&q));   // closed
  q.Open();
  EXPECT_FALSE(RegistroAlterado(&q));   // browsing
  q.Edit();
  EXPECT_FALSE(RegistroAlterado(&q));
  q.FieldByName("NOME").SetAsString("Outro nome");
  EXPECT_TRUE(RegistroAlterado(&q));
  q.FieldByName("NOME").SetAsString("Cliente Exemplo Ltda");   // typed and restored
  EXPECT_FALSE(RegistroAlterado(&q));
  q.Cancel();
  q.Append();
  EXPECT_FALSE(RegistroAlterado(&q));
  q.FieldByName("ATIVA").SetAsInteger(1);
  EXPECT_TRUE(RegistroAlterado(&q));
  q.Cancel();

  db::TQuery vazia;
  vazia.SQL.Add("SELECT ID_ENTIDADE FROM KOLVA_VEN.ENTIDADE WHERE 1 = 0");
  vazia.Open();
  EXPECT_FALSE(RegistroAlterado(&vazia));
}

TEST_F(UKolva, BoletoHomologado) {
  db::TQuery q;
  q.SQL.Add("INSERT INTO KOLVA_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, VERSAO_PATCH, HOMOLOGADO) "
            "VALUES (12, 3, '1.0', NULL)");
  q.ExecSQL();
  EXPECT_TRUE(BoletoHomologado("1234-5", true, 3, 12));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(BoletoHomologado("1234-5", false, 4, 12));
  EXPECT_TRUE(ui.boxes.empty());
  ui.AnswerBox(ui::mrOk, QStringLiteral("ATENÇÃO: Não está homologada"));
  EXPECT_FALSE(BoletoHomologado("1234-5", true, 4, 12));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].Caption, QStringLiteral(".:: Advertência ::."));
  EXPECT_EQ(ui.boxes[0].PlainText(), QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta 1234-5, espécie de "
                                           "cobrança 00012  e não será possível a emissão do boleto, por favor, contacte o "
                                           "administrador do sistema!"));
}

TEST_F(UKolva, TitlePackages) {
  EXPECT_EQ(FormataNumeroTituloReceber(1, "A123", 2, "", ""), QStringLiteral("A123-02"));
  EXPECT_EQ(FormataNumeroTituloReceber(1, "A123", 2, "/", "000"), QStringLiteral("A123/002"));
  EXPECT_EQ(LiberacaoVencimentoPagar(1, 10, "NF1", "KOLVA", rtl::EncodeDate(2026, 5, 10)), 0);
  db::TQuery q;
  q.SQL.Add("INSERT INTO KOLVA_FIN.LIBERACAO_VENCIMENTO_PAGAR (CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, "
            "USUARIO_LIBERADO, DATA_VENCIMENTO) VALUES (1, 10, 'NF1', 'KOLVA', TO_DATE('10/05/2026','DD/MM/YYYY'))");
  q.ExecSQL();
  EXPECT_EQ(LiberacaoVencimentoPagar(1, 10, "NF1", "KOLVA", rtl::EncodeDate(2026, 5, 10)), 1);
}

}  // namespace
