// The titles receivable list's bulk actions, offscreen on the embedded ERP database: the selection
// column, the bulk slip run's questions and inconsistency rows, the ".csv" export read back as bytes
// and the report stored as the title's attachment.
#include <QDir>
#include <QFile>
#include <QString>
#include <cmath>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_inconsistencias.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

class LoteTitulos : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    setUser(QStringLiteral("KOLVA"), 100);
    // Company 2 holds only the titles of these tests.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (901, 'SILVA, FILHOS & CIA \"É\"')"));
  }
  void TearDown() override {
    delete F_Titulo_Receber_Novo;
    ErpWindowTest::TearDown();
  }
  // An open title of company 2 of the collection species given.
  static void titulo(int chave, int especie, double valor, int cliente = 1) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, "
                        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, MANUAL, ID_ESPECIE_COBRANCA, "
                        "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE) VALUES (%1, 'T%1', 2, 2, %4, 6, 1, 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), "
                        "TO_DATE('20/01/2027', 'DD/MM/YYYY'), TO_DATE('20/01/2027', 'DD/MM/YYYY'), %3, 0, 'D', 1, %2, 237, 1)")
             .arg(chave)
             .arg(especie)
             .arg(valor)
             .arg(cliente));
  }
  TF_Titulo_Receber_Novo* Lista() {
    CriaListaTituloReceber(nullptr);
    F_Titulo_Receber_Novo->AbreTitulo(2, 0);
    return F_Titulo_Receber_Novo;
  }
  bool Localiza(int chave) {
    return F_Titulo_Receber_Novo->Q_Titulo_Receber->Locate(QStringLiteral("CHAVE"), {rtl::Variant(chave)});
  }

};

// Ticking stays out of the cached updates, so a later save writes no ticked row; the bulk run asks in
// the singular or the plural, and does nothing without a tick.
TEST_F(LoteTitulos, SelectionIsNoChangeAndTheRunAsksInSingularOrPlural) {
  titulo(5001, 7, 100);
  titulo(5002, 7, 200);
  auto* l = Lista();
  db::TQuery& q = *l->Q_Titulo_Receber;
  ASSERT_EQ(q.RecordCount(), 2);
  ui.AnswerBox(ui::mrOk, QStringLiteral("Nenhum título foi selecionado."));
  l->b_Boleto->Click();
  ASSERT_TRUE(Localiza(5001));
  l->Marca(1);
  EXPECT_EQ(l->ContaMarcados(), 1);
  EXPECT_FALSE(q.UpdatesPending());
  ui.AnswerBox(ui::mrNo, QStringLiteral("Confirma a geração do boleto do Título selecionado?"));
  l->b_Boleto->Click();
  l->InverteMarcacao();
  EXPECT_EQ(l->ContaMarcados(), 1);
  ASSERT_TRUE(Localiza(5002));
  EXPECT_EQ(q.FieldByName(QStringLiteral("check")).AsInteger(), 1);
  l->MarcaTodos(1);
  EXPECT_EQ(l->ContaMarcados(), 2);
  EXPECT_EQ(l->ContaBoletosNovos(), 2);
  EXPECT_FALSE(q.UpdatesPending());
  ui.AnswerBox(ui::mrNo, QStringLiteral("Confirma a geração dos boletos dos Títulos selecionados?"));
  l->b_Boleto->Click();
  // A real change still logs.
  q.Edit();
  q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("x"));
  l->vSelecao = true;
  q.Post();
  l->vSelecao = false;
  EXPECT_TRUE(q.UpdatesPending());
  q.CancelUpdates();
}

// A ticked title of a species that is not a collection gets its one inconsistency row (an older row
// is gone); the list is read again with every tick off and its controls back.
TEST_F(LoteTitulos, BulkRunRecordsWhyATitleGetsNoSlip) {
  titulo(5001, 7, 100);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, SEQUENCIAL_TITULO_RECEBER, "
                      "MENSAGEM) VALUES (901, 5001, 'antiga')"));
  auto* l = Lista();
  ASSERT_TRUE(Localiza(5001));
  l->Marca(1);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a geração do boleto"));
  l->b_Boleto->Click();
  db::TQuery r;
  r.SQL.SetText(QStringLiteral("SELECT MENSAGEM FROM KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  r.Open();
  ASSERT_EQ(r.RecordCount(), 1);
  EXPECT_EQ(r.Fields(0).AsString(), QStringLiteral("Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!"));
  EXPECT_FALSE(l->Q_Titulo_Receber->ControlsDisabled());
  EXPECT_EQ(l->ContaMarcados(), 0);
  EXPECT_FALSE(F_Titulo_Receber_Novo_Detalhe->ImpressaoBoletoPelaTelaTituloReceber);
}

// A refusal that ends the walk (the original value changed by an instruction) reaches the user, and
// the list's controls come back all the same.
TEST_F(LoteTitulos, ARefusalInsideTheRunRestoresTheListsControls) {
  titulo(5001, 1, 100);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                      "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO) VALUES (901, 5001, 7, SYSDATE, SYSDATE)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
                      "DATA_CRIACAO, ORIGEM, VALOR_BOLETO) VALUES (901, 1000, 'B.PDF', SYSDATE, 'M', 1)"));
  // The instruction changes the value only once the title has a slip: give 5001 one in another row set.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER_BOLETO SET SEQUENCIAL_TITULO_RECEBER = 5001 WHERE ID_TITULO_RECEBER_BOLETO = 901"));
  auto* l = Lista();
  ASSERT_TRUE(Localiza(5001));
  // The list counts the slip: make the walk see the title as one without a slip.
  l->Q_Titulo_Receber->FieldByName(QStringLiteral("QTDE_BOLETOS")).Unlogged = true;
  l->Q_Titulo_Receber->Edit();
  l->Q_Titulo_Receber->FieldByName(QStringLiteral("QTDE_BOLETOS")).SetAsInteger(0);
  l->Q_Titulo_Receber->FieldByName(QStringLiteral("check")).SetAsInteger(1);
  l->vSelecao = true;
  l->Q_Titulo_Receber->Post();
  l->vSelecao = false;
  ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a geração do boleto"));
  ui.AllowErrors();
  EXPECT_FALSE(ui::SafeCall([&] { l->b_Boleto->Click(); }));
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("o valor original do título já foi modificado")));
  EXPECT_FALSE(l->Q_Titulo_Receber->ControlsDisabled());
  EXPECT_FALSE(F_Titulo_Receber_Novo_Detalhe->ImpressaoBoletoPelaTelaTituloReceber);
}

// A title whose slip account is not homologated makes the run end with the divergence report, also
// when a later title of the walk is refused for having no account at all.
TEST_F(LoteTitulos, AHomologationFailureShowsTheReportWhateverTheLaterTitles) {
  struct Relatorio : TServicosCobranca {
    int* vezes;
    explicit Relatorio(int* v) : vezes(v) {}
    void ImprimeDivergenciasHomologacao() override { ++*vezes; }
  };
  int relatorios = 0;
  InstalaServicosCobranca(std::make_unique<Relatorio>(&relatorios));
  titulo(5001, 1, 100);
  titulo(5002, 1, 200);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 5002"));
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_ESPECIE_COBRANCA = 1"));
  auto* l = Lista();
  ASSERT_TRUE(Localiza(5001));
  l->Marca(1);
  ASSERT_TRUE(Localiza(5002));
  l->Marca(1);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a geração dos boletos"));
  l->b_Boleto->Click();
  InstalaServicosCobranca(nullptr);
  auto mensagem = [](int t) {
    return one(QStringLiteral("SELECT MENSAGEM FROM KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(t))
        .toString();
  };
  EXPECT_TRUE(mensagem(5001).startsWith(QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta")));
  EXPECT_EQ(mensagem(5002), QStringLiteral("Não foi informado a Conta Corrente no Título a Receber!"));
  EXPECT_EQ(relatorios, 1);
}

// The inconsistency list of a title shows its messages in the order they were written, each whole.
TEST_F(LoteTitulos, TheInconsistencyListShowsEveryMessageWhole) {
  titulo(5001, 1, 100);
  const QString longa = QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta \" 123 \", espécie de "
                                       "cobrança 00001 e não será possível a emissão do boleto, por favor, contacte o "
                                       "administrador do sistema!");
  auto* l = Lista();
  ASSERT_TRUE(Localiza(5001));
  l->InsereInconsistencia(longa, 5001);
  l->InsereInconsistencia(QStringLiteral("Não foi informado a Conta Corrente no Título a Receber!"), 5001);
  bool aberta = false;
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Inconsistencias"), [&](ui::TForm& f) {
    aberta = true;
    ui::TDBGrid* g = F_Titulo_Receber_Inconsistencias->grdInconsistencias;
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->CellText(0, 0), longa);
    EXPECT_EQ(g->CellText(1, 0), QStringLiteral("Não foi informado a Conta Corrente no Título a Receber!"));
    EXPECT_GT(g->rowHeight(0), g->rowHeight(1));   // the long message takes more than one line
    f.Close();
  });
  l->grd_TituloReceber->OnCellButtonClick(nullptr);
  EXPECT_TRUE(aberta);
}

// The export: the header as it stands, the amounts with a point, an empty settlement date as an empty
// column, a name with a comma and a quote quoted, Windows-1252 bytes, CRLF, and ".csv" only once.
TEST_F(LoteTitulos, ExportWritesQuotedWindows1252LinesAndOneCsvEnding) {
  titulo(5001, 7, 1234.5, 901);
  auto* l = Lista();
  const QString arquivo = QDir::temp().filePath(QStringLiteral("kolva-export-%1.csv").arg(QCoreApplication::applicationPid()));
  ui.ChooseFile(arquivo);
  ui.AnswerBox(ui::mrOk, QStringLiteral("Arquivo gerado !"));
  l->b_exportar->Click();
  EXPECT_FALSE(QFile::exists(arquivo + QStringLiteral(".csv")));
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  QFile::remove(arquivo);
  QByteArray esperado = QByteArray("Empresa ,Chave ,Esp\xe9" "cie ,Titulo ,Descri\xe7\xe3o ,Cliente ,Empenho ,Emiss\xe3o ,Vencimento ,"
                                   "Vencimento Original ,Valor ,Data Baixa ,Valor Baixa ,Tipo Baixa, Esp\xe9" "cie Cobran\xe7" "a \r\n");
  esperado += "2,5001,DUP,T5001,\"SILVA, FILHOS & CIA \"\"\xc9\"\"\",901,6,01/12/2026,20/01/2027,20/01/2027,1234.50,,0.00,, CARTEIRA\r\n";
  EXPECT_EQ(bytes, esperado);
}

// The report of a title stored twice keeps one attachment row with the latest PDF, and writes no
// file where the program runs.
TEST_F(LoteTitulos, ReportStoredTwiceKeepsOneAttachmentRow) {
  titulo(5001, 7, 100);
  auto* l = Lista();
  const QStringList antes = QDir::current().entryList(QDir::Files);
  l->GeraRelatorio(1, std::floor(DataHoraServidor()), 5001);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = 150 WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  l->GeraRelatorio(1, std::floor(DataHoraServidor()), 5001);
  EXPECT_FALSE(database->InTransaction());
  db::TQuery r;
  r.SQL.SetText(QStringLiteral("SELECT NOME_RELATORIO, RELATORIO_APROVACAO FROM KOLVA_FIN.TITULO_RECEBER_ANEXO WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  r.Open();
  ASSERT_EQ(r.RecordCount(), 1);
  EXPECT_TRUE(r.Fields(0).AsString().startsWith(QStringLiteral("TR5001_")));
  EXPECT_TRUE(r.Fields(1).Value().toBlob().startsWith("%PDF"));
  EXPECT_EQ(QDir::current().entryList(QDir::Files), antes);
  // An unknown title stores nothing.
  l->GeraRelatorio(1, std::floor(DataHoraServidor()), 987654);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_ANEXO")).toInt(), 1);
}

// Re-opening a settled title: a new typed title numbered after the old one, issued today, linked to
// it and of the current company; the old title stays as it was.
TEST_F(LoteTitulos, ReopeningASettledTitleStartsANewTypedTitleLinkedToIt) {
  titulo(5001, 7, 100);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ORIGEM = 'F', DATA_BAIXA = TO_DATE('05/12/2026', 'DD/MM/YYYY'), "
                      "VALOR_RECEBIDO = 100, MULTA = 2, NUMERO_TITULO_BANCO = '777' WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  auto* l = Lista();
  ASSERT_TRUE(Localiza(5001));
  bool aberta = false;
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm& f) {
    aberta = true;
    db::TDataSet& t = *l->Q_Titulo_Receber;
    auto v = [&](const char* c) { return t.FieldByName(QString::fromLatin1(c)).AsString(); };
    EXPECT_EQ(t.State(), db::TDataSetState::dsInsert);
    EXPECT_EQ(v("NUMERO_TITULO"), QStringLiteral("T5001-1"));
    EXPECT_EQ(v("ORIGEM"), QStringLiteral("D"));
    EXPECT_EQ(v("SEQUENCIAL_TITULO_ANTERIOR"), QStringLiteral("5001"));
    EXPECT_EQ(v("NUMERO_TITULO_BANCO"), QStringLiteral("777"));
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("VALOR")).AsFloat(), 100);
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("MULTA")).AsFloat(), 2);
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("DATA_EMISSAO")).AsDateTime(), std::floor(rtl::Now()));
    EXPECT_TRUE(t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull());
    EXPECT_EQ(t.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat(), EmpresaAtual().toFloat());
    ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    f.Close();
  });
  l->b_reaberturaClick(nullptr);
  EXPECT_TRUE(aberta);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_ANTERIOR = 5001")).toInt(), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT ORIGEM FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5001")).toString(),
            QStringLiteral("F"));
}

}  // namespace
