// The notification composer on the embedded ERP database: the address check, the size texts, the
// recipients and senders it reads, the queued rows with their attachments, and the send button.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/f_notify.h"
#include "core/f_pesquisaglobal.h"
#include "tests/common/erp_test_db.h"

namespace {

// ---- Pure rules ----

TEST(EnderecoEmail, Regras) {
  struct Caso {
    const char* email;
    bool valido;
  };
  // The rows hold the length limit from both sides, seven characters refused and eight accepted,
  // and then break one rule at a time: no "@", two of them, no dot, or a separator at either end
  // or beside the other one. An address that starts or ends with a separator fails even though it
  // has both signs.
  const Caso casos[] = {
      {"ana@kolva.com.br", true},
      {"a@b.com.br", true},
      {"ab@c.de", false},             // 7 characters
      {"abc@d.ef", true},             // 8
      {"joão@kolva.com.br", false},   // accented letter in the name
      {"ana@@kolva.com.br", false},
      {"ana.kolva.com.br", false},    // no "@"
      {"ana@kolva", false},           // no "."
      {".ana@kolva.com", false},
      {"ana@kolva.com.", false},
      {"@anakolva.com", false},
      {"ana@kolva.com@", false},
      {"ana.@kolva.com", false},
      {"ana@.kolva.com", false},
      {"ana souza@kolva.com", true},  // a blank is not among the refused characters
      {"ana#1@kolva.com", false},
      {"ana(1)@kolva.com", false},
      {"ana+1@kolva.com", false},
      {"ana;b@kolva.com", false},
      {"", false},
  };
  // EXPECT lets the loop go on after a bad row, so one run reports each wrong verdict with its
  // address. The texts go through fromUtf8 because one row holds an accented letter.
  for (const Caso& c : casos) EXPECT_EQ(validarEmail(QString::fromUtf8(c.email)), c.valido) << c.email;
}

TEST(TamanhoArquivo, Textos) {
  struct Caso {
    int64_t bytes;
    const char* texto;
  };
  // The unit changes just above a power of 1024, not at it: 1024 is still shown in bytes, and 1025
  // / 1024 = 1.00098 becomes "1 Kb" once cut to two decimals. 1536 / 1024 = 1.5 shows the decimal
  // comma. The same edge returns at 1048576, which stays "1024 Kb", and at 1073741824, which stays
  // "1024 Mb".
  const Caso casos[] = {
      {0, " bytes"},                 // "#.##" shows nothing for zero
      {1, "1 bytes"},
      {1024, "1024 bytes"},
      {1025, "1 Kb"},
      {1536, "1,5 Kb"},
      {2048, "2 Kb"},
      {1048576, "1024 Kb"},
      {1572864, "1,5 Mb"},
      {1073741824, "1024 Mb"},
      {int64_t{3} << 30, "3 Gb"},                     // beyond 32 bits
      {(int64_t{5} << 30) + (int64_t{1} << 29), "5,5 Gb"},
  };
  for (const Caso& c : casos) EXPECT_EQ(TamanhoFormatado(c.bytes), QString::fromUtf8(c.texto)) << c.bytes;
}

TEST(TamanhoArquivo, ArquivosReais) {
  QTemporaryDir dir;
  struct Caso {
    int64_t bytes;
    const char* texto;
  };
  // The last size is 2415919104 bytes, above the 2147483647 that a signed 32-bit integer can hold,
  // so a size narrowed on its way from the disk to the text would show here. Divided by 2^30 it is
  // 2.25.
  const Caso casos[] = {{2048, "2 Kb"}, {1024, "1024 bytes"}, {(int64_t{2} << 30) + (int64_t{1} << 28), "2,25 Gb"}};
  for (const Caso& c : casos) {
    // The byte count is also the file name, so the cases don't overwrite each other in the shared
    // folder.
    const QString p = dir.filePath(QString::number(c.bytes));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(c.bytes));   // sparse: no disk is used
    f.close();
    EXPECT_EQ(TamanhoArquivoBytes(p), c.bytes);
    EXPECT_EQ(getTamanhoArquivoFormatado(p), QString::fromUtf8(c.texto));
  }
  // A missing file answers -1, which keeps it apart from an empty file, whose size is 0.
  EXPECT_EQ(TamanhoArquivoBytes(dir.filePath(QStringLiteral("nenhum"))), -1);
}

TEST(Substituicao, SemDiferencaDeCaixaEmTodasAsOcorrencias) {
  // The text below spells the first tag in two ways, neither of them the way the list does, and
  // both must become the same value. That covers the case rule and the replacing of later
  // occurrences in one string.
  const std::vector<TTag> tags = {{"<NOME_CLIENTE>", "Alfa"}, {"<VALOR>", "10,00"}};
  EXPECT_EQ(SubstituiVariavelMensagem(tags, QStringLiteral("Caro <nome_cliente>, <Nome_Cliente> deve <VALOR>.")),
            QStringLiteral("Caro Alfa, Alfa deve 10,00."));
}

// ---- On the database ----

class NotifyTest : public ErpDbTest {
 protected:
  // The base fixture comes first because the inserts need its database. The entity ids (905, 907,
  // 909) differ from their codes (500, 700, 900), so a query that mixes up the two columns gives a
  // visibly wrong number.
  void SetUp() override {
    ErpDbTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (905, 500, 'ALFA LTDA')"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (907, 700, 'BETA SA')"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (909, 900, 'GAMA ME')"));
    // Entity 905 has two "FI" addresses with a "CO" one between them, 907 has one "CP" and one
    // without a type, and 909 has none. A lookup by "FI" therefore gives two addresses for 905 and
    // nothing for the others, which several tests below depend on.
    const char* emails[] = {"9051, 905, 'FI', 'contas@alfa.com.br'", "9052, 905, 'CO', 'vendas@alfa.com.br'",
                            "9053, 905, 'FI', 'cobranca@alfa.com.br'", "9071, 907, 'CP', 'compras@beta.com.br'",
                            "9072, 907, NULL, 'diretoria@beta.com.br'"};
    for (const char* e : emails)
      exec(QStringLiteral("INSERT INTO KOLVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (%1)")
               .arg(QString::fromUtf8(e)));
    // The global starts at null so that the check in TearDown speaks only of a lookup window
    // opened by the test in between.
    F_PesquisaGlobal2 = nullptr;
    w.reset(ui::Create<TF_Notify>(nullptr));
  }
  void TearDown() override {
    // The composer goes before the base fixture is taken down because it holds a query on that
    // database. The global lookup pointer must be null by then, so a test that opened the lookup
    // also proves that it was cleared.
    w.reset();
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    ErpDbTest::TearDown();
  }
  // Only the id is filled in; a test that needs tags adds them itself. The pointer is shared
  // because one entity can sit in an entity list and in a notification at the same time.
  std::shared_ptr<TEntidade> entidade(double id) {
    auto e = std::make_shared<TEntidade>();
    e->idEntidade = id;
    return e;
  }
  // The QFile closes when the function returns, which flushes the bytes, so the caller gets the
  // path of a finished file.
  QString arquivo(const QString& nome, const QByteArray& conteudo) {
    const QString p = dir.filePath(nome);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return p;
  }
  // The attachment's idEntidade is left at its default. The test with two entities expects such a
  // file to go to both of them, while one that carries an id goes to that entity alone.
  TAnexo anexo(const QString& caminho) {
    TAnexo a;
    a.nomeArquivo = QFileInfo(caminho).fileName();
    a.caminhoArquivo = caminho;
    a.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
    return a;
  }
  static long long conta(const QString& sql) { return one(sql).toInt(); }
  // Rows with an id of 100 or more are taken as the ones the test queued, so the count ignores
  // lower-numbered rows. The queries on NOTIFICACAO and NOTIFICACAO_ANEXO below use the same limit
  // and must change together with it.
  long long novas() { return conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO WHERE ID_NOTIFICACAO >= 100")); }
  // Two notifications of entity 905 with one attachment each; the attachment of the one numbered
  // `semArquivo` has gone from the disk.
  TListaNotificacoes duasComUmAnexoSumido(int semArquivo) {
    const QString existe = arquivo(QStringLiteral("ok.txt"), "ok");
    TListaNotificacoes lista;
    for (int i = 0; i < 2; ++i) {
      auto n = std::make_unique<TNotificacoes>();
      n->chave = 905;
      n->remetente = QStringLiteral("financeiro@kolva.com.br");
      n->destinatario = QStringLiteral("contas@alfa.com.br");
      n->assunto = QStringLiteral("A");
      n->mensagem = QStringLiteral("M");
      n->idProcesso = 1;
      n->codigoEmpresa = 1;
      n->Entidade = entidade(905);
      TAnexo a = anexo(existe);
      // Only the path and the name are changed, to a file that is never created. The size text was
      // already taken from the file that exists, so nothing fails until the composer itself tries
      // to read the attachment.
      if (i == semArquivo) {
        a.caminhoArquivo = dir.filePath(QStringLiteral("sumiu.txt"));
        a.nomeArquivo = QStringLiteral("sumiu.txt");
      }
      n->ListaAnexos.push_back(a);
      lista.push_back(std::move(n));
    }
    return lista;
  }

  QTemporaryDir dir;
  std::unique_ptr<TF_Notify> w;
};

TEST_F(NotifyTest, DestinatariosERemetentesDoProcesso) {
  TListaEntidades lista = {{"905", entidade(905)}, {"907", entidade(907)}};
  // The last argument says whether attachments are offered. False hides the attachment panel and
  // gives the message box its height of 378; the second window below passes true and gets 248.
  w->gerenciarNotificacoes(1, QStringLiteral("KOLVA_VEN.ENTIDADE"), lista, 1, false);
  db::TQuery& d = w->qryDestinatario;
  ASSERT_EQ(d.RecordCount(), 2);
  d.First();
  EXPECT_EQ(d.FieldByName("CODIGO_CLIENTE").AsInteger(), 500);
  EXPECT_EQ(d.FieldByName("RAZAO_SOCIAL").AsString(), QStringLiteral("ALFA LTDA"));
  // The two "FI" addresses are joined by ";" in one row, in the order of their ids, and the "CO"
  // address between them is left out. The recipient list thus has one row per entity, not one per
  // address.
  EXPECT_EQ(d.FieldByName("EMAIL").AsString(), QStringLiteral("contas@alfa.com.br;cobranca@alfa.com.br"));
  EXPECT_EQ(d.FieldByName("SELECIONADO").AsInteger(), 1);
  d.Next();
  EXPECT_EQ(d.FieldByName("ID_ENTIDADE").AsInteger(), 907);
  EXPECT_EQ(d.FieldByName("EMAIL").AsString(), QString());   // no "FI" address
  // The process's sender first, then the user's own addresses (the session user KOLVA is entity 70).
  EXPECT_EQ(w->cmbRemetente->KeyValue().toString(), QStringLiteral("financeiro@kolva.com.br"));
  EXPECT_EQ(w->cmbRemetente->Items().value(0), QStringLiteral("financeiro@kolva.com.br"));
  // The user's addresses are counted without a filter on their type, and the count is read from
  // the table so that the test doesn't depend on how many the database holds.
  EXPECT_EQ(w->cmbRemetente->Items().size(), 1 + conta("SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 70"));
  EXPECT_FALSE(w->pnlAnexo->Visible());
  EXPECT_EQ(w->meMensagens->Height(), 378);
  // Nothing was written for the recipients.
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE WHERE ID_ENTIDADE IN (905, 907)"), 2);

  // Process 2 takes the "CP" addresses; another process none.
  TF_Notify* w2 = ui::Create<TF_Notify>(w.get());
  // This window and the next one are created with the first as owner, so they need no release of
  // their own here. Each has its own recipient query, and the one entity list serves all three.
  w2->gerenciarNotificacoes(2, QStringLiteral("T"), lista, 1, true);
  w2->qryDestinatario.Last();
  EXPECT_EQ(w2->qryDestinatario.FieldByName("EMAIL").AsString(), QStringLiteral("compras@beta.com.br"));
  EXPECT_EQ(w2->meMensagens->Height(), 248);
  TF_Notify* w3 = ui::Create<TF_Notify>(w.get());
  w3->gerenciarNotificacoes(7, QStringLiteral("T"), lista, 1, true);
  // The first row is entity 905, which has three addresses on file. An empty text here therefore
  // shows that process 7 selects no type, not that there was nothing to select.
  w3->qryDestinatario.First();
  EXPECT_EQ(w3->qryDestinatario.FieldByName("EMAIL").AsString(), QString());
}

TEST_F(NotifyTest, NotificacoesEAnexosDeDuasEntidades) {
  // The length is given because the content has a zero byte in the middle: 10 characters, the zero
  // and 3 more make 14. Without it QByteArray would stop at the zero and keep 10, and the
  // comparison of the stored bytes would prove nothing about binary files.
  const QString todos = arquivo(QStringLiteral("condicoes.txt"), QByteArray("para todos\0fim", 14));
  const QString so905 = arquivo(QStringLiteral("boleto_905.pdf"), QByteArray("%PDF-1.4 alfa"));
  auto alfa = entidade(905);
  alfa->adicionarTag(QStringLiteral("<CLIENTE>"), QStringLiteral("ALFA LTDA"));
  // The tag is added with an empty value and the composer supplies it: the expected messages show
  // the names of the files that went with each notification, joined by "; ".
  alfa->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
  auto beta = entidade(907);
  beta->adicionarTag(QStringLiteral("<CLIENTE>"), QStringLiteral("BETA SA"));
  beta->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
  TListaNotificacoes lista;
  for (auto& e : {alfa, beta}) {
    auto n = std::make_unique<TNotificacoes>();
    n->chave = e->idEntidade;
    n->tabela = QStringLiteral("KOLVA_VEN.ENTIDADE");
    n->remetente = QStringLiteral("financeiro@kolva.com.br");
    n->destinatario = e == alfa ? QStringLiteral("contas@alfa.com.br") : QStringLiteral("compras@beta.com.br");
    n->assunto = QStringLiteral("Aviso a <cliente>");
    n->mensagem = QStringLiteral("Prezado <Cliente>, anexos: <lista_anexo>.");
    n->idProcesso = 1;
    n->codigoEmpresa = 1;
    TAnexo a = anexo(todos);
    n->ListaAnexos.push_back(a);
    a = anexo(so905);
    // Both notifications receive this file, but it is marked for entity 905. The one for 907 must
    // drop it from the stored attachments and also from the names listed in its message.
    a.idEntidade = 905;
    n->ListaAnexos.push_back(a);
    n->Entidade = e;
    lista.push_back(std::move(n));
  }
  EXPECT_TRUE(w->notificar(lista));

  db::TQuery q;
  // Ordering by id puts the rows in the order of the list, which the expected rows below rely on.
  q.SQL.Add(QStringLiteral("SELECT ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, "
                           "ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA, DATA_CRIACAO "
                           "FROM KOLVA.NOTIFICACAO WHERE ID_NOTIFICACAO >= 100 ORDER BY ID_NOTIFICACAO"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  struct Esperado {
    const char* destinatario, *assunto, *mensagem, *chave;
  };
  const Esperado esperados[] = {
      {"contas@alfa.com.br", "Aviso a ALFA LTDA", "Prezado ALFA LTDA, anexos: condicoes.txt; boleto_905.pdf.", "905"},
      {"compras@beta.com.br", "Aviso a BETA SA", "Prezado BETA SA, anexos: condicoes.txt.", "907"},
  };
  // The ids are generated, so they are collected here and used further down to tell which
  // notification each attachment belongs to.
  std::vector<int64_t> ids;
  for (const Esperado& e : esperados) {
    ids.push_back(q.FieldByName("ID_NOTIFICACAO").AsInteger());
    EXPECT_EQ(q.FieldByName("ID_PROCESSO_NOTIFICACAO").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("USUARIO_CRIACAO").AsString(), QStringLiteral("KOLVA"));
    EXPECT_EQ(q.FieldByName("TIPO").AsString(), QStringLiteral("E"));
    EXPECT_EQ(q.FieldByName("REMETENTE").AsString(), QStringLiteral("financeiro@kolva.com.br"));
    EXPECT_EQ(q.FieldByName("DESTINATARIO").AsString(), QString::fromUtf8(e.destinatario));
    EXPECT_EQ(q.FieldByName("ASSUNTO").AsString(), QString::fromUtf8(e.assunto));
    EXPECT_EQ(q.FieldByName("MENSAGEM").AsString(), QString::fromUtf8(e.mensagem));
    // A zero here means the row is only queued: notificar writes it and doesn't mark it as sent.
    EXPECT_EQ(q.FieldByName("ENVIADO").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("TABELA").AsString(), QStringLiteral("KOLVA_VEN.ENTIDADE"));
    // The key is set from a numeric id but stored as text, and it must read "905" with no decimal
    // part, because the later queries find rows by that exact text.
    EXPECT_EQ(q.FieldByName("CHAVE").AsString(), QString::fromUtf8(e.chave));
    EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsInteger(), 1);
    EXPECT_FALSE(q.FieldByName("DATA_CRIACAO").IsNull());
    q.Next();
  }
  EXPECT_NE(ids[0], ids[1]);
  db::TQuery a;
  a.SQL.Add(QStringLiteral("SELECT ID_NOTIFICACAO, NOME_ARQUIVO, ANEXO FROM KOLVA.NOTIFICACAO_ANEXO "
                           "WHERE ID_NOTIFICACAO >= 100 ORDER BY ID_NOTIFICACAO_ANEXO"));
  a.Open();
  // Three rows come from four attachments in the list: two for entity 905, and one for 907 after
  // the file marked for 905 is dropped.
  ASSERT_EQ(a.RecordCount(), 3);
  struct Anexo {
    int64_t notificacao;
    const char* nome;
    QByteArray bytes;
  };
  const Anexo anexos[] = {{ids[0], "condicoes.txt", QByteArray("para todos\0fim", 14)},
                          {ids[0], "boleto_905.pdf", QByteArray("%PDF-1.4 alfa")},
                          {ids[1], "condicoes.txt", QByteArray("para todos\0fim", 14)}};
  for (const Anexo& e : anexos) {
    EXPECT_EQ(a.FieldByName("ID_NOTIFICACAO").AsInteger(), e.notificacao);
    EXPECT_EQ(a.FieldByName("NOME_ARQUIVO").AsString(), QString::fromUtf8(e.nome));
    EXPECT_EQ(a.FieldByName("ANEXO").Value().toBlob(), e.bytes);
    a.Next();
  }
  // With no transaction open beforehand, notificar has to finish the one it works in. One left
  // open would draw later work of the same connection into it.
  EXPECT_FALSE(database->InTransaction());
}

TEST_F(NotifyTest, UmaFalhaNaoEscondeONemDeixaMeiaNotificacao) {
  // The first notification's attachment has gone from the disk: the notification must not go without it.
  TListaNotificacoes lista = duasComUmAnexoSumido(0);
  // The answer is queued before the call because the message box appears while notificar is
  // running.
  ui.AnswerBox(ui::mrOk, QStringLiteral("Erro ao gerar Anexo Notificação. Erro: "));
  EXPECT_FALSE(w->notificar(lista));   // the last one succeeded, the answer still tells the failure
  EXPECT_EQ(novas(), 1);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO >= 100"), 1);
  // The total of one attachment could also come from a row without its file beside another with
  // too many, so this looks directly for a notification that has none.
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO N WHERE ID_NOTIFICACAO >= 100 AND NOT EXISTS "
                  "(SELECT 1 FROM KOLVA.NOTIFICACAO_ANEXO A WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO)"),
            0);
  EXPECT_FALSE(database->InTransaction());

  // A notification that the table refuses (a sender too wide for its column) reports its own message.
  TListaNotificacoes larga;
  auto n = std::make_unique<TNotificacoes>();
  n->chave = 905;
  // This notification has no attachments, so the failure can only come from its own row, and the
  // message must be the one for the notification rather than the one for an attachment.
  n->remetente = QString(300, QLatin1Char('r'));
  n->idProcesso = 1;
  larga.push_back(std::move(n));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Erro ao gerar Notificação. Erro: "));
  EXPECT_FALSE(w->notificar(larga));
  // The one row still counted is left from the first half of the test; the refused notification
  // adds nothing.
  EXPECT_EQ(novas(), 1);
}

// Inside the caller's transaction the notifications are the caller's to commit: one that fails
// leaves nothing of itself and keeps what the caller and the other notification wrote.
TEST_F(NotifyTest, InsideTheCallersTransactionAFailureTakesBackOnlyItsOwnNotification) {
  // Here the second notification fails, after the first has been written. Undoing the whole
  // transaction at that point would lose the first row and the caller's update, and the counts
  // below would show it.
  TListaNotificacoes lista = duasComUmAnexoSumido(1);
  database->StartTransaction();
  db::TQuery antes;
  antes.SQL.SetText(QStringLiteral("UPDATE KOLVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = 'chamador@kolva.com.br' "
                                   "WHERE ID_PROCESSO_NOTIFICACAO = 1"));
  antes.ExecSQL();
  ui.AnswerBox(ui::mrOk, QStringLiteral("Erro ao gerar Anexo Notificação. Erro: "));
  EXPECT_FALSE(w->notificar(lista));
  // The transaction must still be open, or the counts that follow would describe committed data
  // and the rollback below would have nothing to undo.
  ASSERT_TRUE(database->InTransaction());
  EXPECT_EQ(novas(), 1);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO >= 100"), 1);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA.PROCESSO_NOTIFICACAO WHERE REMETENTE_DEFAULT = 'chamador@kolva.com.br'"), 1);
  // The rollback removes the surviving notification together with the caller's update, which
  // proves that notificar committed nothing inside a transaction it didn't start.
  database->Rollback();
  EXPECT_EQ(novas(), 0);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA.PROCESSO_NOTIFICACAO WHERE REMETENTE_DEFAULT = 'chamador@kolva.com.br'"), 0);
}

TEST_F(NotifyTest, ValidacaoNaOrdemComAEntidade) {
  struct Caso {
    const char *mensagem, *remetente, *assunto, *destinatario, *aviso;
  };
  // Each row fills in one more field than the row before, so each warning shows which check comes
  // next: message, sender, subject, address, and then the form of each address. A trailing ";"
  // leaves an empty last piece, which counts as an invalid address. The row without a warning must
  // pass.
  const Caso casos[] = {
      {"", "", "", "", "É Necessário Informar uma Mensagem para a Entidade: 905 - ALFA LTDA!"},
      {"M", "", "", "", "É Necessário Informar o Remetente para a Entidade: 905 - ALFA LTDA!"},
      {"M", "r@kolva.com", "", "", "É Necessário Informar o Assunto para a Entidade: 905 - ALFA LTDA!"},
      {"M", "r@kolva.com", "A", "", "É Necessário informar o Email para a Entidade: 905 - ALFA LTDA!"},
      {"M", "r@kolva.com", "A", "contas@alfa.com.br;", "Email Inválido para a Entidade: 905 - ALFA LTDA!"},
      {"M", "r@kolva.com", "A", "contas@alfa.com.br;joão@alfa.com.br", "Email Inválido para a Entidade: 905 - ALFA LTDA!"},
      {"M", "r@kolva.com", "A", "contas@alfa.com.br;cobranca@alfa.com.br", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.destinatario);
    TListaNotificacoes lista;
    auto n = std::make_unique<TNotificacoes>();
    n->chave = 905;
    n->nome = QStringLiteral("ALFA LTDA");
    n->mensagem = QString::fromUtf8(c.mensagem);
    n->remetente = QString::fromUtf8(c.remetente);
    n->assunto = QString::fromUtf8(c.assunto);
    n->destinatario = QString::fromUtf8(c.destinatario);
    lista.push_back(std::move(n));
    // A box is expected only where the row has a warning, and the result below follows the same
    // condition: true just when there is none.
    if (c.aviso) ui.AnswerBox(ui::mrOk, QString::fromUtf8(c.aviso));
    EXPECT_EQ(w->validarListaDeEmail(lista), c.aviso == nullptr);
  }
}

TEST_F(NotifyTest, AnexoRepetidoAvisaEGuardaUm) {
  const TAnexo a = anexo(arquivo(QStringLiteral("nota.pdf"), "x"));
  EXPECT_TRUE(w->adicionarAnexo(a, 0));
  ui.AnswerBox(ui::mrOk);
  // The second attempt names another entity and is refused all the same, so a file can't be
  // attached once for all recipients and again for one. The stored entry must keep its entity 0.
  EXPECT_FALSE(w->adicionarAnexo(a, 905));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].Text, QStringLiteral("ATENÇÃO: O Arquivo \" nota.pdf\" já foi anexado. Por favor verifique."));
  ASSERT_EQ(w->Anexos().size(), 1u);
  EXPECT_EQ(w->Anexos()[0].idEntidade, 0);
  w->removerAnexo(QStringLiteral("nota.pdf"));
  EXPECT_TRUE(w->Anexos().empty());
}

// The composer as the title receivable window drives it: an attachment, the user's choices, Send.
class ComposerTest : public NotifyTest {
 protected:
  // Of the three recipients only 905 has an "FI" address for process 1. A test that sends must
  // give 907 and 909 an address or uncheck them, or the check stops the sending.
  void abre(bool anexos = true) {
    auto alfa = entidade(905);
    alfa->adicionarTag(QStringLiteral("<CLIENTE>"), QStringLiteral("ALFA LTDA"));
    entidades = {{"905", alfa}, {"907", entidade(907)}, {"909", entidade(909)}};
    w->gerenciarNotificacoes(1, QStringLiteral("KOLVA_FIN.TITULO_RECEBER"), entidades, 1, anexos);
  }
  // Runs the composer modally; fn acts inside it.
  void mostra(std::function<void(TF_Notify&)> fn) {
    // The handler is registered before ShowModal because that call doesn't return until the window
    // closes. It closes the window if fn left it open; after a successful Send the window is
    // already gone, and Close is skipped.
    ui.OnModal(QStringLiteral("F_Notify"), [fn](ui::TForm& f) {
      fn(static_cast<TF_Notify&>(f));
      if (f.isVisible()) f.Close();
    });
    w->ShowModal();
  }
  // A member rather than a local of abre, so the list stays alive while the window is being
  // driven. TearDown destroys the window before the fixture's members go.
  TListaEntidades entidades;
};

TEST_F(ComposerTest, EnviarGravaUmaPorDestinatarioMarcadoENovosEnderecos) {
  abre();
  const QString pdf = arquivo(QStringLiteral("boleto.pdf"), "%PDF boleto");
  bool fechou = false;
  mostra([&](TF_Notify& f) {
    EXPECT_TRUE(f.pnlAnexo->isVisible());
    ui.ChooseFile(pdf);
    f.btnAnexarArquivo->Click();
    ASSERT_EQ(f.lvAnexos->Count(), 1);
    EXPECT_EQ(f.lvAnexos->ItemCaption(0), QStringLiteral("boleto.pdf"));
    // The file holds 4 + 1 + 6 = 11 characters, few enough to be shown in bytes.
    EXPECT_EQ(f.lvAnexos->SubItem(0, 0), QStringLiteral("11 bytes"));
    EXPECT_EQ(f.lvAnexos->ColumnCaption(1), QStringLiteral("Tamanho"));
    // A double click opens the file through the shell.
    f.lvAnexos->SetSelected(0);
    // Qt's item views receive mouse events on their viewport, and the centre of the item's
    // rectangle makes sure that the click lands on the row.
    QTest::mouseDClick(f.lvAnexos->viewport(), Qt::LeftButton, {}, f.lvAnexos->visualItemRect(f.lvAnexos->topLevelItem(0)).center());
    ASSERT_EQ(ui.shell.size(), 1u);
    EXPECT_EQ(ui.shell[0].Verb, QStringLiteral("open"));
    EXPECT_EQ(ui.shell[0].File, pdf);

    // The subject from the process's texts.
    ui.OnModal(QStringLiteral("F_PesquisaGlobal2"), [&](ui::TForm& p) {
      auto& pg = static_cast<TF_PesquisaGlobal2&>(p);
      // The expected number is counted from the table for process 1 alone, so a lookup that
      // offered the texts of other processes would give a different count wherever such texts
      // exist.
      EXPECT_EQ(pg.Query.RecordCount(), conta("SELECT COUNT(*) FROM KOLVA.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = 1"));
      ASSERT_TRUE(pg.Query.Locate(QStringLiteral("Código"), {rtl::Variant(int64_t{2})}));
      p.SetModalResult(ui::mrOk);
    });
    f.meMensagens->SetText(QStringLiteral("Olá <cliente>."));
    f.btnLocalizarAssunto->Click();
    EXPECT_EQ(f.edtAssunto->Text(), one("SELECT ASSUNTO FROM KOLVA.AUTO_TEXTO WHERE ID_AUTO_TEXTO = 2").toString());
    EXPECT_EQ(f.meMensagens->Lines().size(), 2);
    // Subject and message are set again after the lookup so that what is sent is known exactly.
    // Both carry the tag in different case and are replaced with the entity's value only in the
    // queued rows.
    f.edtAssunto->SetText(QStringLiteral("Boleto <CLIENTE>"));
    f.meMensagens->SetText(QStringLiteral("Olá <cliente>."));

    // Recipient 907 gets an address of another type through the lookup; 909 is unchecked.
    db::TQuery& d = f.qryDestinatario;
    // The address button works on the current recipient row, so the cursor must stand on 907
    // before the click. Without the move the address would go to another recipient.
    ASSERT_TRUE(d.Locate(QStringLiteral("ID_ENTIDADE"), {rtl::Variant(int64_t{907})}));
    ui.OnModal(QStringLiteral("F_PesquisaGlobal2"), [&](ui::TForm& p) {
      auto& pg = static_cast<TF_PesquisaGlobal2&>(p);
      EXPECT_EQ(pg.ComboBox2->ItemIndex(), 2);   // operator 3
      EXPECT_EQ(pg.ComboBox1->ItemIndex(), 1);   // column 2
      ASSERT_TRUE(pg.Query.Locate(QStringLiteral("Email"), {rtl::Variant(QStringLiteral("diretoria@beta.com.br"))}));
      // This address was inserted without a type, and the lookup shows a null type as "Pessoal".
      EXPECT_EQ(pg.Query.FieldByName(QStringLiteral("Tipo de Email")).AsString(), QStringLiteral("Pessoal"));
      p.SetModalResult(ui::mrOk);
    });
    f.btnEmailDestinatario->Click();
    EXPECT_EQ(d.FieldByName("EMAIL").AsString(), QStringLiteral("diretoria@beta.com.br"));
    // Entity 909 has no address at all; left checked, it would stop the sending with a warning.
    // Unchecking it leaves two notifications from three recipients.
    ASSERT_TRUE(d.Locate(QStringLiteral("ID_ENTIDADE"), {rtl::Variant(int64_t{909})}));
    d.Edit();
    d.FieldByName("SELECIONADO").SetValue(rtl::Variant(int64_t{0}));
    d.Post();

    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Enviar as Notificações?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Notificações Geradas com Sucesso!"));
    f.btnEnviar->Click();
    fechou = !f.isVisible();
  });
  EXPECT_TRUE(fechou);
  EXPECT_EQ(novas(), 2);
  EXPECT_EQ(one("SELECT ASSUNTO FROM KOLVA.NOTIFICACAO WHERE CHAVE = '905' AND ID_NOTIFICACAO >= 100").toString(),
            QStringLiteral("Boleto ALFA LTDA"));
  EXPECT_EQ(one("SELECT MENSAGEM FROM KOLVA.NOTIFICACAO WHERE CHAVE = '905' AND ID_NOTIFICACAO >= 100").toString(),
            QStringLiteral("Olá ALFA LTDA."));
  EXPECT_EQ(one("SELECT DESTINATARIO FROM KOLVA.NOTIFICACAO WHERE CHAVE = '907' AND ID_NOTIFICACAO >= 100").toString(),
            QStringLiteral("diretoria@beta.com.br"));
  EXPECT_EQ(one("SELECT TABELA FROM KOLVA.NOTIFICACAO WHERE CHAVE = '907' AND ID_NOTIFICACAO >= 100").toString(),
            QStringLiteral("KOLVA_FIN.TITULO_RECEBER"));
  // The one attached file is stored once for each notification, so two recipients give two rows.
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO >= 100 AND NOME_ARQUIVO = 'boleto.pdf'"), 2);
  // The address chosen for 907 is recorded under process 1's type; 905's were there already.
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 907 AND TIPO_MAIL = 'FI' "
                  "AND EMAIL = 'diretoria@beta.com.br'"),
            1);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 905"), 3);
}

// A file is listed and stored under its base name, a backslash parting a folder as in every
// attachment window; a name with nothing left is refused and the list stays as it was.
TEST_F(ComposerTest, AnexoNomeadoPeloNomeBase) {
  abre();
  // On Linux a backslash is an ordinary character in a file name, so this is a single file in the
  // folder. Cut after the last backslash, its name becomes "x.pdf".
  const QString estranho = arquivo(QStringLiteral("nota \"fiscal\" ..\\..\\x.pdf"), "%PDF x");
  // The name ends in a backslash, so nothing is left after the cut and the file must be refused.
  const QString vazio = arquivo(QStringLiteral("docs\\"), "y");
  mostra([&](TF_Notify& f) {
    ui.ChooseFile(estranho);
    f.btnAnexarArquivo->Click();
    ASSERT_EQ(f.lvAnexos->Count(), 1);
    EXPECT_EQ(f.lvAnexos->ItemCaption(0), QStringLiteral("x.pdf"));
    ASSERT_EQ(w->Anexos().size(), 1u);
    EXPECT_EQ(w->Anexos()[0].caminhoArquivo, estranho);   // the file itself is the one chosen
    ui.ChooseFile(vazio);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Renomeie o arquivo e anexe-o de novo."));
    ui::SafeCall([&] { f.btnAnexarArquivo->Click(); });
    EXPECT_EQ(f.lvAnexos->Count(), 1);
    EXPECT_EQ(w->Anexos().size(), 1u);
  });
  EXPECT_TRUE(ui.BoxTexts().join(QLatin1Char('|')).contains(QStringLiteral("docs\\")));
}

TEST_F(ComposerTest, SelecaoDosDestinatarios) {
  abre(false);
  db::TQuery& d = w->qryDestinatario;
  // Gives one digit per recipient in row order, so "011" reads as 905 unchecked and 907 and 909
  // checked.
  auto marcados = [&] {
    QString s;
    for (int i = 1; i <= d.RecordCount(); ++i)
      s += d.ValueAt(i, d.FieldByName("SELECIONADO").Index()).toString();
    return s;
  };
  EXPECT_EQ(marcados(), QStringLiteral("111"));
  w->btnDesmarcarTodos->Click();
  EXPECT_EQ(marcados(), QStringLiteral("000"));
  // Checking only the first row makes the inversion visible on both sides: "100" turns into "011".
  // From all or none checked it would look the same as one of the other two buttons.
  d.First();
  d.Edit();
  d.FieldByName("SELECIONADO").SetValue(rtl::Variant(int64_t{1}));
  d.Post();
  w->btnInverterSelecao->Click();
  EXPECT_EQ(marcados(), QStringLiteral("011"));
  w->btnSelecionarTodos->Click();
  EXPECT_EQ(marcados(), QStringLiteral("111"));
  EXPECT_EQ(d.RecordCount(), 3);
  EXPECT_EQ(conta("SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE WHERE ID_ENTIDADE IN (905, 907, 909)"), 3);
}

TEST_F(ComposerTest, VerificacaoFalhaMantemAJanelaEOTrabalho) {
  abre();
  bool aberta = false;
  mostra([&](TF_Notify& f) {
    f.edtAssunto->SetText(QStringLiteral("Assunto"));
    f.meMensagens->SetText(QStringLiteral("Mensagem digitada"));
    // 907 and 909 have no address of type "FI".
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Enviar"));
    // Entity 909 has no address either, but only the warning for 907 is expected: the check stops
    // at the first recipient that fails.
    ui.AnswerBox(ui::mrOk, QStringLiteral("É Necessário informar o Email para a Entidade: 907 - BETA SA!"));
    f.btnEnviar->Click();
    aberta = f.isVisible();
    EXPECT_EQ(f.meMensagens->Text(), QStringLiteral("Mensagem digitada"));
    // The list built for the failed attempt must be empty again, so that a later Send starts from
    // the recipients as they are then.
    EXPECT_TRUE(f.Notificacoes().empty());
    // Nothing checked: the warning, and the window stays.
    f.btnDesmarcarTodos->Click();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Enviar"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não existe(m) destinatário(s) selecionado(s)"));
    f.btnEnviar->Click();
    EXPECT_TRUE(f.isVisible());
    // No to the question does nothing.
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja Enviar"));
    f.btnEnviar->Click();
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_TRUE(aberta);
  EXPECT_EQ(novas(), 0);
}

}  // namespace
