// The title receivable window: layout, show, field enabling, approval, Save, Exit and Close.
#include "receivables/u_titulo_receber_novo_detalhe.h"

#include <cmath>

#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_acompanhamento_titulo_receber.h"
#include "receivables/u_gerar_parcelas_receber.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"

// Builds and drives the window that edits one receivable title, working straight on the current
// row of the list window's dataset instead of on a copy. The constructor creates the queries and
// bound controls and wires their events, and FormCreate then fills the origin choices. FormShow
// opens the dependent queries with the row's CHAVE and company and applies the enabling rules in
// sequence, a later rule overriding an earlier one. Saving runs the pending field exits, the
// registered steps and the observations before the title is stored. During a merchandise return
// the transaction belongs to the return wizard, so save, exit, close and approval each take a
// separate branch.
TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;

// The single instance is built on the first call, so a module can register steps during static
// initialisation whatever the order of the translation units. FormCreate, FormShow, B_GravaClick
// and FormClose walk its lists AoCriar, AoMostrar, AoGravar and AoFechar, in the order in which
// the steps stand there.
TTitulosReceberHooks& TitulosReceberHooks() {
  static TTitulosReceberHooks h;
  return h;
}

namespace {


// Gives a label the same 150 by 16 box whatever its text. The name is passed only for labels that
// are to be found by name; the others stay unnamed.
ui::TLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y, const QString& nome = {}) {
  auto* l = new ui::TLabel(pai, nome, texto);
  l->SetBounds(x, y, 150, 16);
  return l;
}

ui::TSpeedButton* Botao(QWidget* pai, const QString& nome, int x, int y) {
  auto* b = new ui::TSpeedButton(pai, nome, QStringLiteral("..."));
  b->SetBounds(x, y, 24, 24);
  return b;
}

// A display field beside a code.
template <class T>
T* Mostra(T* c) {
  // Touches read-only, tab stop and colour but not the enabled state, and hands back the same
  // pointer, so that a call can wrap the creation of a field inside an assignment.
  c->SetReadOnly(true);
  c->SetTabStop(false);
  c->SetColor(ui::clBtnFace);
  return c;
}

// Editable (white) or read-only (button face).
void Edita(ui::TControl* c, bool editavel) {
  // Enables the control in both cases: the locked form is "enabled but read-only". A call made
  // after Liga(c, false) or DesabilitaComponentes therefore switches the control on again, which
  // is why the order of the rules in FormShow matters.
  c->SetEnabled(true);
  c->SetReadOnly(!editavel);
  c->SetColor(editavel ? ui::clWindow : ui::clBtnFace);
}

// Enabled (white) or disabled (button face).
void Liga(ui::TControl* c, bool ligado) {
  // Leaves the read-only flag alone. A field locked earlier by Edita(c, false) turns white here
  // but still refuses typing until something clears that flag, as B_NovoClick does for DBEdit30.
  c->SetEnabled(ligado);
  c->SetColor(ligado ? ui::clWindow : ui::clBtnFace);
}


// Runs a one-off query and returns the first column of its first row; further columns and rows are
// ignored. No row gives an empty Variant, so a caller can't tell "no row" from a null column.
// Parameters are bound by name, so their order in the list is free.
rtl::Variant Um(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  db::TQuery q;
  q.SQL.SetText(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

}  // namespace

// Decides who owns the transaction. While it is true, B_GravaClick applies without committing, the
// approval block omits its COMMIT, and B_SairClick and FormClose bypass the base handling.
bool TF_Titulo_Receber_Novo_Detalhe::EmDevolucao() { return ServicosDevolucao().EmDevolucao(); }

// The list must exist and have its data source ready, because it is dereferenced at once and most
// controls are bound to it. Queries come before controls, as some edits bind to DS_Documento and
// DS_Resumo, and tab sheets come before the calls that fill them. No query is opened here; that
// waits for FormShow.
TF_Titulo_Receber_Novo_Detalhe::TF_Titulo_Receber_Novo_Detalhe(ui::TComponent* AOwner, TF_Titulo_Receber_Novo* lista)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Titulo_Receber_Novo_Detalhe")), Lista(lista) {
  SetCaption(QStringLiteral("Detalhes do Título a Receber"));
  // As wide as the page control's tabs need to show every caption whole.
  resize(1070, 714);
  db::TDataSource* ds = lista->DS_Titulo_Receber;

  // Queries.
  auto consulta = [this](const char* nome, const QString& sql) {
    // Creates a named query with its text but leaves it closed and its parameters unbound, so that
    // the opening code can set the values for the current title first.
    db::TQuery* q = Make<db::TQuery>();
    q->Name = QString::fromLatin1(nome);
    q->SQL.SetText(sql);
    return q;
  };
  Q_Documento = consulta("Q_Documento", QStringLiteral(
      "SELECT /*PRG #4050*/ SEQUENCIAL_TITULO_RECEBER, NUMERO_DOCUMENTO FROM KOLVA_FIN.V_RELACIONAMENTO_TITULO_RECEB "
      "WHERE SEQUENCIAL_TITULO_RECEBER = :Sequencial"));
  // Feeds only the origin document number in the header. The query's parameter is set in FormShow,
  // and the edit stays hidden unless the origin is item 2.
  DS_Documento = Make<db::TDataSource>(Q_Documento);
  // Two queries read the same company row. This one fetches three columns that the enabling and
  // approval rules test; Q_Parametro fetches the whole row and is reopened through AbreParametro.
  Q_Parametros = consulta("Q_Parametros", QStringLiteral(
      "SELECT /*PRG #4050*/ codigo_especie_cobranca, juros_mora, obrig_aprov_receber_manuais FROM KOLVA_FIN.PARAMETROS "
      "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
  Q_Parametro = consulta("Q_Parametro", QStringLiteral(
      "SELECT /*PRG #4050*/ * FROM KOLVA_FIN.PARAMETROS WHERE codigo_empresa = :codigo_empresa"));
  Q_ParametrosVenda = consulta("Q_ParametrosVenda", QStringLiteral(
      "SELECT /*PRG# 4048*/ desconto_abatimento_boleto, codigo_instrucao_cancelamento FROM KOLVA_VEN.PARAMETROS "
      "WHERE codigo_empresa = :codigo_empresa"));
  // Created without text, so SQL has to be set before it can be opened.
  Q_ContaContabil = consulta("Q_ContaContabil", QString());
  // Finds the currencies of the title's two earliest receipts outside the national currency,
  // ordered by bank movement number. With receipts at movements 10 (national), 12 and 15, the
  // first column takes the currency of 12 and the second that of 15, even if both are the same.
  // Each subquery may yield at most one row, so a title needs one receipt per movement. MAX
  // without GROUP BY keeps the outer result at exactly one row.
  Q_ConfigKolva = consulta("Q_ConfigKolva", QStringLiteral(
      "SELECT /*PRG #4050*/ CK.conta_moeda_internacional,\n"
      "       (SELECT R1.moeda_recebimento FROM KOLVA_FIN.recebimento_titulo R1\n"
      "         WHERE R1.sequencial_titulo_receber = :sequencial_titulo_receber\n"
      "           AND R1.sequencial_movimento_bancario =\n"
      "               (SELECT MIN(R2.sequencial_movimento_bancario) FROM KOLVA_FIN.recebimento_titulo R2\n"
      "                 WHERE R2.sequencial_titulo_receber = R1.sequencial_titulo_receber\n"
      "                   AND R2.moeda_recebimento <> CK.moeda_nacional)) moeda_internacional1,\n"
      "       (SELECT R1.moeda_recebimento FROM KOLVA_FIN.recebimento_titulo R1\n"
      "         WHERE R1.sequencial_titulo_receber = :sequencial_titulo_receber\n"
      "           AND R1.sequencial_movimento_bancario =\n"
      "               (SELECT MIN(R2.sequencial_movimento_bancario) FROM KOLVA_FIN.recebimento_titulo R2\n"
      "                 WHERE R2.sequencial_titulo_receber = R1.sequencial_titulo_receber\n"
      "                   AND R2.moeda_recebimento <> CK.moeda_nacional\n"
      "                   AND R2.sequencial_movimento_bancario >\n"
      "                       (SELECT MIN(R3.sequencial_movimento_bancario) FROM KOLVA_FIN.recebimento_titulo R3\n"
      "                         WHERE R3.sequencial_titulo_receber = R1.sequencial_titulo_receber\n"
      "                           AND R3.moeda_recebimento <> CK.moeda_nacional))) moeda_internacional2\n"
      "  FROM (SELECT MAX(conta_moeda_internacional) conta_moeda_internacional, MAX(moeda_nacional) moeda_nacional\n"
      "          FROM KOLVA.CONFIG_KOLVA) CK"));
  // The receipts of the title from its four sources, each split into the national currency (N), the
  // company's two foreign currencies (E1, E2), the title's first two non-national receipt currencies
  // (I1, I2) and the title's own currency (DOLAR). A cheque receipt has no currency of its own: it is
  // in the title's.
  Q_Resumo = consulta("Q_Resumo", QStringLiteral(
      "SELECT /*PRG #4050*/ Conta_Moeda_Internacional,\n"
      "       SUM(VALOR_LIQUIDO_N) VALOR_LIQUIDO_N,\n"
      "       CASE WHEN Conta_Moeda_Internacional = 0 THEN\n"
      "              CASE WHEN SUM(VALOR_E1) = 0 THEN SUM(VALOR_I1) ELSE SUM(VALOR_E1) END\n"
      "            ELSE SUM(VALOR_I1) END VALOR_LIQUIDO_E1,\n"
      "       CASE WHEN Conta_Moeda_Internacional = 0 THEN\n"
      "              CASE WHEN SUM(VALOR_E2) = 0 THEN SUM(VALOR_I2) ELSE SUM(VALOR_E2) END\n"
      "            ELSE SUM(VALOR_I2) END VALOR_LIQUIDO_E2,\n"
      "       SUM(VALOR_LIQUIDO_DOLAR) VALOR_LIQUIDO_DOLAR\n"
      "  FROM (SELECT CK.Conta_Moeda_Internacional,\n"
      "               CASE WHEN RT.moeda_recebimento = CK.moeda_nacional THEN RT.valor_liquido ELSE 0 END VALOR_LIQUIDO_N,\n"
      "               CASE WHEN RT.moeda_recebimento = CK.moeda_estrangeira1 THEN RT.valor_liquido ELSE 0 END VALOR_E1,\n"
      "               CASE WHEN RT.moeda_recebimento = CK.moeda_estrangeira2 THEN RT.valor_liquido ELSE 0 END VALOR_E2,\n"
      "               CASE WHEN RT.moeda_recebimento = :moeda_internacional1 THEN RT.valor_liquido ELSE 0 END VALOR_I1,\n"
      "               CASE WHEN RT.moeda_recebimento = :moeda_internacional2 THEN RT.valor_liquido ELSE 0 END VALOR_I2,\n"
      "               CASE WHEN RT.moeda_recebimento = CK.moeda_nacional THEN RT.valor_liquido ELSE 0 END VALOR_LIQUIDO_DOLAR\n"
      "          FROM KOLVA_FIN.Recebimento_Titulo RT, KOLVA_FIN.TITULO_RECEBER TR,\n"
      "               (SELECT MAX(conta_moeda_internacional) Conta_Moeda_Internacional, MAX(moeda_nacional) moeda_nacional,\n"
      "                       NVL(MAX(moeda_estrangeira1), -1) moeda_estrangeira1, NVL(MAX(moeda_estrangeira2), -1) moeda_estrangeira2\n"
      "                  FROM KOLVA.CONFIG_KOLVA) CK\n"
      "         WHERE RT.sequencial_titulo_receber = :sequencial AND TR.sequencial_titulo_receber = RT.sequencial_titulo_receber\n"
      "        UNION ALL\n"
      "        SELECT CK.Conta_Moeda_Internacional,\n"
      "               CASE WHEN NVL(TR.codigo_indice, 0) NOT IN (CK.moeda_estrangeira1, CK.moeda_estrangeira2) THEN RC.valor_liquido ELSE 0 END,\n"
      "               CASE WHEN TR.codigo_indice = CK.moeda_estrangeira1 THEN RC.valor_liquido ELSE 0 END,\n"
      "               CASE WHEN TR.codigo_indice = CK.moeda_estrangeira2 THEN RC.valor_liquido ELSE 0 END,\n"
      "               0, 0,\n"
      "               CASE WHEN NVL(TR.codigo_indice, 0) NOT IN (CK.moeda_estrangeira1, CK.moeda_estrangeira2) THEN RC.valor_liquido ELSE 0 END\n"
      "          FROM KOLVA_FIN.Recebimento_Titulo_Cheque RC, KOLVA_FIN.TITULO_RECEBER TR,\n"
      "               (SELECT MAX(conta_moeda_internacional) Conta_Moeda_Internacional,\n"
      "                       NVL(MAX(moeda_estrangeira1), -1) moeda_estrangeira1, NVL(MAX(moeda_estrangeira2), -1) moeda_estrangeira2\n"
      "                  FROM KOLVA.CONFIG_KOLVA) CK\n"
      "         WHERE RC.sequencial_titulo_receber = :sequencial AND TR.sequencial_titulo_receber = RC.sequencial_titulo_receber\n"
      "        UNION ALL\n"
      "        SELECT CK.Conta_Moeda_Internacional,\n"
      "               CASE WHEN NVL(TR.codigo_indice, 0) <> CK.moeda_nacional THEN ROUND(mc.valor * mc.taxa_conversao, 2)\n"
      "                    WHEN NVL(TR.codigo_indice, 0) NOT IN (CK.moeda_estrangeira1, CK.moeda_estrangeira2) THEN RF.valor_liquido\n"
      "                    ELSE 0 END,\n"
      "               CASE WHEN TR.codigo_indice = CK.moeda_estrangeira1 THEN RF.valor_liquido ELSE 0 END,\n"
      "               CASE WHEN TR.codigo_indice = CK.moeda_estrangeira2 THEN RF.valor_liquido ELSE 0 END,\n"
      "               0, 0,\n"
      "               CASE WHEN NVL(TR.codigo_indice, 0) NOT IN (CK.moeda_estrangeira1, CK.moeda_estrangeira2) THEN\n"
      "                      CASE WHEN NVL(TR.codigo_indice, 1) = 1 THEN RF.valor_liquido ELSE mc.valor END\n"
      "                    ELSE 0 END\n"
      "          FROM KOLVA_FIN.Recebimento_Fatura RF, KOLVA_FIN.MOVIMENTO_CONTRATO_CAMBIO mc, KOLVA_FIN.TITULO_RECEBER TR,\n"
      "               (SELECT MAX(conta_moeda_internacional) Conta_Moeda_Internacional, MAX(moeda_nacional) moeda_nacional,\n"
      "                       NVL(MAX(moeda_estrangeira1), -1) moeda_estrangeira1, NVL(MAX(moeda_estrangeira2), -1) moeda_estrangeira2\n"
      "                  FROM KOLVA.CONFIG_KOLVA) CK\n"
      "         WHERE RF.sequencial_titulo_receber = :sequencial AND mc.sequencial_titulo_receber = RF.sequencial_titulo_receber\n"
      "           AND TR.sequencial_titulo_receber = RF.sequencial_titulo_receber\n"
      "        UNION ALL\n"
      "        SELECT CK.Conta_Moeda_Internacional,\n"
      "               CASE WHEN NVL(TR.codigo_indice, 0) NOT IN (CK.moeda_estrangeira1, CK.moeda_estrangeira2) THEN RF.valor_liquido ELSE 0 END,\n"
      "               CASE WHEN TR.codigo_indice = CK.moeda_estrangeira1 THEN RF.valor_liquido ELSE 0 END,\n"
      "               CASE WHEN TR.codigo_indice = CK.moeda_estrangeira2 THEN RF.valor_liquido ELSE 0 END,\n"
      "               0, 0,\n"
      "               CASE WHEN NVL(TR.codigo_indice, 0) NOT IN (CK.moeda_estrangeira1, CK.moeda_estrangeira2) THEN\n"
      "                      CASE WHEN NVL(TR.codigo_indice, 1) = 1 THEN RF.valor_liquido\n"
      "                           ELSE RF.valor_liquido / NULLIF(RF.valor_cotacao, 0) END\n"
      "                    ELSE 0 END\n"
      "          FROM KOLVA_FIN.Recebimento_Fatura RF, KOLVA_FIN.TITULO_RECEBER TR,\n"
      "               (SELECT MAX(conta_moeda_internacional) Conta_Moeda_Internacional,\n"
      "                       NVL(MAX(moeda_estrangeira1), -1) moeda_estrangeira1, NVL(MAX(moeda_estrangeira2), -1) moeda_estrangeira2\n"
      "                  FROM KOLVA.CONFIG_KOLVA) CK\n"
      "         WHERE RF.sequencial_titulo_receber = :sequencial AND TR.sequencial_titulo_receber = RF.sequencial_titulo_receber\n"
      "           AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.MOVIMENTO_CONTRATO_CAMBIO M2\n"
      "                            WHERE M2.sequencial_titulo_receber = RF.sequencial_titulo_receber)\n"
      // Nothing received yet is 0,00 in every currency: a row of zeros in the group of the others.
      "        UNION ALL\n"
      "        SELECT MAX(conta_moeda_internacional), 0.00, 0.00, 0.00, 0.00, 0.00, 0.00 FROM KOLVA.CONFIG_KOLVA)\n"
      " GROUP BY Conta_Moeda_Internacional"));
  // Declared before the first opening, so that the edits show the amounts formatted from the start.
  for (const char* c : {"VALOR_LIQUIDO_N", "VALOR_LIQUIDO_E1", "VALOR_LIQUIDO_E2", "VALOR_LIQUIDO_DOLAR"})
    Q_Resumo->AddField(QString::fromLatin1(c)).DisplayFormat = QStringLiteral(",0.00");
  DS_Resumo = Make<db::TDataSource>(Q_Resumo);
  // Aggregates without GROUP BY return one row even when the title has no exchange movement; the
  // settled part is then 0 and the open part the whole total. For a total of 1000, movements of
  // 400 and a rate of 5.20 the columns give 400, 600 and 3120.00: VALOR_LIQUIDADO is the open
  // remainder converted. COTACAO_HOJE falls back to the previous day's index when the one for
  // :HOJE is null or zero, and goes no further back than that.
  Q_Cotacao = consulta("Q_Cotacao", QStringLiteral(
      "SELECT /*PRG #4050*/ NVL(SUM(MC.VALOR), 0) VALOR_LIQUIDADO_CONVERSAO,\n"
      "       :VALOR_TOTAL - NVL(SUM(MC.VALOR), 0) VALOR_ABERTO_CONVERSAO,\n"
      "       ROUND((:VALOR_TOTAL - NVL(SUM(MC.VALOR), 0)) * :COTACAO_HOJE, 2) VALOR_LIQUIDADO,\n"
      "       ROUND(:VALOR_LIQUIDO_E1 * :COTACAO_HOJE, 2) VALOR_LIQE1_CONVERSAO,\n"
      "       ROUND(:VALOR_LIQUIDO_E2 * :COTACAO_HOJE, 2) VALOR_LIQE2_CONVERSAO,\n"
      "       CASE WHEN :ORIGEM = 'F' AND :VALOR IS NOT NULL THEN :VALOR\n"
      "            ELSE KOLVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) END VALOR_CAMBIO,\n"
      "       CASE WHEN NVL(KOLVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE), 0) = 0\n"
      "            THEN KOLVA_FIN.VALOR_INDICE(:CODIGO_INDICE, TRUNC(SYSDATE - 1))\n"
      "            ELSE KOLVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) END COTACAO_HOJE\n"
      "  FROM KOLVA_FIN.MOVIMENTO_CONTRATO_CAMBIO MC\n"
      " WHERE MC.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
      "   AND EXISTS (SELECT 1 FROM KOLVA_FIN.CONTRATO_CAMBIO CC WHERE CC.ID_CONTRATO_CAMBIO = MC.ID_CONTRATO_CAMBIO)\n"
      "   AND EXISTS (SELECT 1 FROM KOLVA_FIN.RECEBIMENTO_FATURA RF\n"
      "                WHERE RF.SEQUENCIAL_TITULO_RECEBER = MC.SEQUENCIAL_TITULO_RECEBER)"));
  // Binds the parameters just before each opening, so a caller only has to close and open the
  // query to get figures for the present title.
  Q_Cotacao->BeforeOpen = [this](db::TDataSet&) { Q_CotacaoBeforeOpen(); };
  // Formats whatever fields the result brought, hence after opening: unlike Q_Resumo, this query
  // has no fields declared in advance.
  Q_Cotacao->AfterOpen = [this](db::TDataSet&) {
    for (int i = 0; i < Q_Cotacao->FieldCount(); ++i) Q_Cotacao->Fields(i).DisplayFormat = QStringLiteral(",0.00");
  };
  DS_Conversao = Make<db::TDataSource>(Q_Cotacao);
  Q_Moeda = consulta("Q_Moeda", QStringLiteral(
      "SELECT /*PRG #4050*/ I.CODIGO_INDICE, I.DESCRICAO, I.CIFRA, I.MASCARA FROM KOLVA_FIN.INDICE I WHERE I.CODIGO_INDICE = :CODIGO_INDICE"));

  // Tool bar.
  int bx = 0;
  B_EnviarAprovacao = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_EnviarAprovacao"), QStringLiteral("Enviar Aprovação"));
  B_EnviarAprovacao->SetHint(QStringLiteral("Enviar para Aprovação"));
  b_parcela = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"));
  b_parcela->SetHint(QStringLiteral("Gera as parcelas do Título"));
  // Lays the buttons out in steps of 100, giving left edges 0, 100, 200, 300 and 400. The bar
  // therefore ends at 500, which leaves room for the approval panel placed at 520. The array's
  // order is the order on screen.
  for (ui::TSpeedButton* b : {B_Novo, B_Grava, b_parcela, B_EnviarAprovacao, B_Sair}) {
    b->SetBounds(bx, 0, 100, 40);
    bx += 100;
  }
  B_EnviarAprovacao->SetVisible(false);
  B_EnviarAprovacao->OnClick = [this](ui::TObject* s) { B_EnviarAprovacaoClick(s); };
  b_parcela->OnClick = [this](ui::TObject* s) { b_parcelaClick(s); };

  // Header.
  Panel_Cabecalho = new ui::TPanel(this, QStringLiteral("Panel_Cabecalho"));
  // Runs from 44 to 310, between the 40-high tool bar and the page control that starts at 312. A
  // taller header needs the page control moved as well.
  Panel_Cabecalho->SetBounds(0, 44, 1070, 266);
  QWidget* c = Panel_Cabecalho;
  // Builds one code group: label, code edit 70 wide, lookup button at x + 72 and read-only
  // description at x + 98, 220 wide. A group thus takes 318 units, so groups starting at 8, 330
  // and 660 don't overlap (8 + 318 = 326). The created controls come back through the reference
  // parameters, and the label is returned for callers that need to rename or hide it.
  auto codigo = [&](const char* rotulo, const char* nome, const char* campo, const char* botao, const char* nomeDesc,
                    const char* campoDesc, int x, int y, ui::TDBEdit*& edit, ui::TSpeedButton*& b, ui::TDBEdit*& desc) {
    ui::TLabel* r = Rotulo(c, QString::fromUtf8(rotulo), x, y);
    edit = Campo<ui::TDBEdit>(c, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y + 16, 70);
    b = Botao(c, QString::fromLatin1(botao), x + 72, y + 16);
    edit->SetLookupButton(b);
    desc = Mostra(Campo<ui::TDBEdit>(c, QString::fromLatin1(nomeDesc), ds, QString::fromLatin1(campoDesc), x + 98, y + 16, 220));
    return r;
  };
  codigo("Local", "DBEdit11", "CODIGO_EMPRESA_LOCAL", "b_Local", "DBEditNomeLocal", "RAZAO_SOCIAL_EMPRESA_ORIGEM", 8, 0,
         DBEdit11, b_Local, DBEditNomeLocal);
  codigo("Empresa", "DBEdit30", "CODIGO_EMPRESA", "b_empresa", "DBEditNomeEmpresa", "RAZAO_SOCIAL_EMPRESA", 330, 0, DBEdit30,
         b_empresa, DBEditNomeEmpresa);
  Rotulo(c, QStringLiteral("Chave"), 660, 0);
  DBEditChave = Mostra(Campo<ui::TDBEdit>(c, QStringLiteral("DBEditChave"), ds, QStringLiteral("CHAVE"), 660, 16, 90));
  Rotulo(c, QStringLiteral("Número"), 760, 0);
  DBEdit1 = Campo<ui::TDBEdit>(c, QStringLiteral("DBEdit1"), ds, QStringLiteral("NUMERO_TITULO"), 760, 16, 120);
  // Kept local because nothing after the layout refers to this description, while the other
  // descriptions are stored in members.
  ui::TDBEdit* descEspecie = nullptr;
  codigo("Espécie", "DBEdit12", "CODIGO_ESPECIE", "B_Especie", "DBEditDescricaoEspecie", "DESCRICAO_ESPECIE_TITULO", 8, 44,
         DBEdit12, B_Especie, descEspecie);
  codigo("Cliente", "DBEdit2", "CODIGO_CLIENTE", "b_cliente", "DBEditNomeCliente", "RAZAO_SOCIAL_CLIENTE", 330, 44, DBEdit2,
         b_cliente, DBEditNomeCliente);
  lblCNPJ = Rotulo(c, QString(), 660, 64, QStringLiteral("lblCNPJ"));
  codigo("Emitente", "DBEdit14", "CODIGO_CLIENTE_EMITENTE", "b_emitente", "DBEditNomeEmitente", "EMITENTE", 8, 88, DBEdit14,
         b_emitente, DBEditNomeEmitente);
  codigo("Agente", "DBEdit16", "CODIGO_REPRESENTANTE", "b_representante", "DBEditNomeRepresentante",
         "RAZAO_SOCIAL_REPRESENTANTE", 330, 88, DBEdit16, b_representante, DBEditNomeRepresentante);
  codigo("Cedente", "edtCedente", "CODIGO_CEDENTE", "btnCedente", "DBEditNomeCedente", "RAZAO_SOCIAL_CEDENTE", 660, 88,
         edtCedente, btnCedente, DBEditNomeCedente);
  // The label is kept because FormShow changes its caption to "Conta Contábil" when the unified
  // chart of accounts is in use.
  lblEmpenho = codigo("Empenho", "DBEdit3", "CODIGO_EMPENHO", "b_empenho", "DBEditDescricaoEmpenho", "DESCRICAO_EMPENHO", 8, 132, DBEdit3,
         b_empenho, DBEditDescricaoEmpenho);
  lblEmpenho->SetName(QStringLiteral("lblEmpenho"));
  lblObjetoCusto = codigo("Objeto Custo", "DBEdit15", "CODIGO_OBJETO_CUSTO", "b_objeto_custo", "DBEditDescricaoObjetoCusto",
         "DESCRICAO_OBJETO_CUSTO", 330, 132, DBEdit15, b_objeto_custo, DBEditDescricaoObjetoCusto);
  lblObjetoCusto->SetName(QStringLiteral("lblObjetoCusto"));
  codigo("Espécie Cobrança", "DBEdit8", "ID_ESPECIE_COBRANCA", "b_Especie_Cobranca", "DBEditDescricaoEspecieCobranca",
         "DESCRICAO_ESPECIE_COBRANCA", 660, 132, DBEdit8, b_Especie_Cobranca, DBEditDescricaoEspecieCobranca);
  codigo("Banco", "DBEdit27", "CODIGO_BANCO", "b_banco", "DBEditNomeBanco", "NOME_BANCO", 8, 176, DBEdit27, b_banco,
         DBEditNomeBanco);
  lblContaCorrente = codigo("Conta Corrente", "DBEdit17", "NUMERO_CONTA", "b_conta_corrente", "DBEditNomeConta", "NOME_CONTA_CORRENTE", 330, 176,
         DBEdit17, b_conta_corrente, DBEditNomeConta);
  lblContaCorrente->SetName(QStringLiteral("lblContaCorrente"));
  AdrockDBRadioGroup1 = new ui::TDBRadioGroup(c, QStringLiteral("AdrockDBRadioGroup1"), QStringLiteral("Origem"));
  // Bound to the field here, but its items and stored values are filled only in FormCreate. Code
  // elsewhere in this window tests the item's index, so the order of those items matters.
  AdrockDBRadioGroup1->SetDataSource(ds);
  AdrockDBRadioGroup1->SetDataField(QStringLiteral("ORIGEM"));
  AdrockDBRadioGroup1->Columns = 3;   // its seven items in three rows
  AdrockDBRadioGroup1->SetBounds(660, 174, 350, 89);
  AdrockDBRadioGroup1->OnChange = [this](ui::TObject* s) { AdrockDBRadioGroup1Change(s); };
  lblDocumentoOrigem = Rotulo(c, QStringLiteral("Documento Origem"), 8, 220, QStringLiteral("lblDocumentoOrigem"));
  DBEditDocumentoOrigem = Mostra(Campo<ui::TDBEdit>(c, QStringLiteral("DBEditDocumentoOrigem"), DS_Documento,
                                                    QStringLiteral("NUMERO_DOCUMENTO"), 120, 218, 160));
  lblDocumentoOrigem->SetVisible(false);
  DBEditDocumentoOrigem->SetVisible(false);
  // Shows the correspondent bank and account. It starts hidden, and FormShow reveals it when the
  // title has SEQ_CONTA_CORRESPONDENTE.
  Panel8 = new ui::TPanel(c, QStringLiteral("Panel8"));
  Panel8->SetBounds(290, 206, 360, 40);
  Rotulo(Panel8, QStringLiteral("Banco Correspondente"), 0, 0);
  Mostra(Campo<ui::TDBEdit>(Panel8, QStringLiteral("DBEditBancoCorrespondente"), ds, QStringLiteral("BANCO_CORRESPONDENTE"), 0, 16, 50));
  Mostra(Campo<ui::TDBEdit>(Panel8, QStringLiteral("DBEditNomeBancoCorrespondente"), ds, QStringLiteral("NOME_BANCO_CORRESPONDENTE"), 52, 16, 120));
  Rotulo(Panel8, QStringLiteral("Conta Correspondente"), 180, 0);
  Mostra(Campo<ui::TDBEdit>(Panel8, QStringLiteral("DBEditContaCorrespondente"), ds, QStringLiteral("NUMERO_CONTA_CORRES"), 180, 16, 70));
  Mostra(Campo<ui::TDBEdit>(Panel8, QStringLiteral("DBEditNomeContaCorrespondente"), ds, QStringLiteral("NOME_CONTA_CORRES"), 252, 16, 105));
  Panel8->SetVisible(false);
  pnlSituacaoAprovacao = new ui::TPanel(this, QStringLiteral("pnlSituacaoAprovacao"));
  // Sits on the window itself at the height of the tool bar, not inside the bar.
  // ConfiguraAprovacao shows and hides it together with B_EnviarAprovacao.
  pnlSituacaoAprovacao->SetBounds(520, 2, 300, 38);
  lblAprovacao = Rotulo(pnlSituacaoAprovacao, QStringLiteral("Aprovação"), 4, 2, QStringLiteral("lblAprovacao"));
  DBEditSituacaoAprovacao = Mostra(Campo<ui::TDBEdit>(pnlSituacaoAprovacao, QStringLiteral("DBEditSituacaoAprovacao"), ds,
                                                      QStringLiteral("DESCRICAO_SITUACAO_APROVACAO"), 90, 6, 200));
  pnlSituacaoAprovacao->SetVisible(false);

  // Tabs.
  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetBounds(0, 312, 1070, 400);
  // Names are plain ASCII and titles carry accents, so the titles have to go through fromUtf8;
  // fromLatin1 would garble them.
  auto aba = [this](const char* nome, const char* titulo) {
    return new ui::TTabSheet(PageControl1, QString::fromLatin1(nome), QString::fromUtf8(titulo));
  };
  TabSheet1 = aba("TabSheet1", "Documento");
  TabSheet5 = aba("TabSheet5", "Instruções");
  TabBoleto = aba("TabBoleto", "Boleto");
  TabSheet4 = aba("TabSheet4", "Negociação");
  TabSheet2 = aba("TabSheet2", "Histórico Recebimento");
  TabConversao = aba("TabConversao", "Conversão");
  TabSerasa = aba("TabSerasa", "Serasa/PEFIN");
  TabSheet7 = aba("TabSheet7", "Lucros e Perdas");
  TabSheet3 = aba("TabSheet3", "Observações");
  TabSheet6 = aba("TabSheet6", "Comentários");
  TabSheet8 = aba("TabSheet8", "Comissão");
  TabSheet9 = aba("TabSheet9", "Hist. Cancelamento Baixa");

  QWidget* t = TabSheet1;
  lblEmissao = Rotulo(t, QStringLiteral("Emissão"), 8, 4, QStringLiteral("lblEmissao"));
  DBDateEdit1 = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBDateEdit1"), ds, QStringLiteral("DATA_EMISSAO"), 8, 20, 100);
  Rotulo(t, QStringLiteral("Vencimento Original"), 116, 4);
  AdrockDBDateTimeEdit2 =
      Campo<ui::TDBDateEdit>(t, QStringLiteral("AdrockDBDateTimeEdit2"), ds, QStringLiteral("DATA_VENCIMENTO_ORIGINAL"), 116, 20, 100);
  // Leaving the original due date copies it into DATA_VENCIMENTO for a new title, or after
  // instalments have been generated.
  AdrockDBDateTimeEdit2->OnExit = [this](ui::TObject* s) { AdrockDBDateTimeEdit2Exit(s); };
  Rotulo(t, QStringLiteral("Vencimento"), 248, 4);
  DBDateEdit3 = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBDateEdit3"), ds, QStringLiteral("DATA_VENCIMENTO"), 248, 20, 100);
  Rotulo(t, QStringLiteral("Valor"), 356, 4);
  DBEdit4 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEdit4"), ds, QStringLiteral("VALOR"), 356, 20, 110);
  Rotulo(t, QStringLiteral("Multa"), 474, 4);
  DBEditMulta = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEditMulta"), ds, QStringLiteral("MULTA"), 474, 20, 90);
  Rotulo(t, QStringLiteral("Mora Diária"), 572, 4);
  DBEditMora = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEditMora"), ds, QStringLiteral("MORA_DIARIA"), 572, 20, 90);
  Rotulo(t, QStringLiteral("Desconto"), 8, 48);
  DBEditDesconto = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEditDesconto"), ds, QStringLiteral("DESCONTO"), 8, 64, 90);
  Rotulo(t, QStringLiteral("%  até"), 104, 48);
  DBDateDesconto = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBDateDesconto"), ds, QStringLiteral("DATA_DESCONTO"), 104, 64, 100);
  Rotulo(t, QStringLiteral("Despesas"), 212, 48);
  DBEditDespesas = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEditDespesas"), ds, QStringLiteral("DESPESAS"), 212, 64, 90);
  Rotulo(t, QStringLiteral("Abatimento"), 310, 48);
  DBEditAbatimento = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditAbatimento"), ds, QStringLiteral("ABATIMENTO"), 310, 64, 90));
  Rotulo(t, QStringLiteral("Nº Título Banco"), 408, 48);
  DBEditNumeroBanco = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditNumeroBanco"), ds, QStringLiteral("NUMERO_TITULO_BANCO"), 408, 64, 130));
  Rotulo(t, QStringLiteral("Moeda"), 8, 92);
  dbEdtMoeda = Campo<ui::TDBEdit>(t, QStringLiteral("dbEdtMoeda"), ds, QStringLiteral("CODIGO_INDICE"), 8, 108, 60);
  b_indice = Botao(t, QStringLiteral("b_indice"), 70, 108);
  dbEdtMoeda->SetLookupButton(b_indice);
  DBEditDescricaoIndice = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditDescricaoIndice"), ds, QStringLiteral("DESCRICAO_INDICE"), 96, 108, 160));
  Rotulo(t, QStringLiteral("Valor Atualizado"), 264, 92);
  DBEditValorAtualizado = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditValorAtualizado"), ds, QStringLiteral("VALOR_ATUALIZADO"), 264, 108, 110));
  lblCotacaoDia = Rotulo(t, QStringLiteral("Cotação Dia"), 382, 92, QStringLiteral("lblCotacaoDia"));
  DBEditCotacaoDia = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditCotacaoDia"), ds, QStringLiteral("COTACAO_DIA"), 382, 108, 160));
  Rotulo(t, QStringLiteral("Cotação Dia Emissão"), 550, 92);
  DBEditCotacaoEmissao = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditCotacaoEmissao"), ds, QStringLiteral("COTACAO_EMISSAO"), 550, 108, 160));
  Rotulo(t, QStringLiteral("Observação"), 8, 136);
  DBMemoObservacao = Campo<ui::TDBMemo>(t, QStringLiteral("DBMemoObservacao"), ds, QStringLiteral("OBSERVACAO"), 8, 152, 520, 60);
  DBMemoObservacao->MaxLength = 1024;
  Rotulo(t, QStringLiteral("Nota Saída"), 540, 136);
  DBEditNotaSaida = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditNotaSaida"), ds, QStringLiteral("NOTA_SAIDA"), 540, 152, 90));
  Rotulo(t, QStringLiteral("Espécie"), 636, 136);
  DBEditEspecieNota = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditEspecieNota"), ds, QStringLiteral("ESPECIE_NOTA"), 636, 152, 60));
  Rotulo(t, QStringLiteral("Série"), 702, 136);
  DBEditSerieNota = Mostra(Campo<ui::TDBEdit>(t, QStringLiteral("DBEditSerieNota"), ds, QStringLiteral("SERIE_NOTA"), 702, 152, 50));
  {
    QWidget* h = TabSheet2;
    Panel4 = new ui::TPanel(h, QStringLiteral("Panel4"));
    Panel4->SetBounds(0, 200, 990, 170);
    pMoedaNacional = new ui::TPanel(Panel4, QStringLiteral("pMoedaNacional"), QStringLiteral("Moeda Nacional"));
    pMoedaNacional->SetBounds(0, 0, 990, 170);
    // Builds one label and amount pair, with the label 4 units lower so that its text lines up
    // with the edit. The label is handed out only when l is given, for lines whose caption changes
    // from title to title. Rows are 24 apart, from 20 to 140.
    auto linha = [&](QWidget* p, const char* rotulo, const char* nome, db::TDataSource* fonte, const char* campo, int y, ui::TLabel** l) {
      ui::TLabel* r = Rotulo(p, QString::fromUtf8(rotulo), 8, y + 4);
      if (l) *l = r;
      return Mostra(Campo<ui::TDBEdit>(p, QString::fromLatin1(nome), fonte, QString::fromLatin1(campo), 130, y, 130));
    };
    linha(pMoedaNacional, "Original", "DBEditOriginalN", ds, "VALOR_CONVERTIDO", 20, nullptr);
    linha(pMoedaNacional, "Atualizado", "DBEditAtualizadoN", ds, "VALOR_ATUALIZADO", 44, nullptr);
    DBEditLiquidadoN = linha(pMoedaNacional, "Liquidado", "DBEditLiquidadoN", DS_Resumo, "VALOR_LIQUIDO_N", 68, &LbLiquidadoN);
    DBEditLiquidadoE1 = linha(pMoedaNacional, "Liquidado", "DBEditLiquidadoE1", DS_Resumo, "VALOR_LIQUIDO_E1", 92, &LbEstrangeira1);
    LbEstrangeira1->SetName(QStringLiteral("LbEstrangeira1"));
    DBEditLiquidadoE2 = linha(pMoedaNacional, "Liquidado", "DBEditLiquidadoE2", DS_Resumo, "VALOR_LIQUIDO_E2", 116, &LbEstrangeira2);
    LbEstrangeira2->SetName(QStringLiteral("LbEstrangeira2"));
    DBEditEmAberto = linha(pMoedaNacional, "Em Aberto", "DBEditEmAberto", ds, "VALOR_ABERTO", 140, &LbEmAberto);
    pCotacao = new ui::TPanel(Panel4, QStringLiteral("pCotacao"), QStringLiteral("Cotação"));
    pCotacao->SetBounds(330, 0, 330, 170);
    Mostra(Campo<ui::TDBEdit>(pCotacao, QStringLiteral("DBEditValorCambioHist"), ds, QStringLiteral("VALOR_CAMBIO"), 8, 20, 130));
    Mostra(Campo<ui::TDBEdit>(pCotacao, QStringLiteral("DBEditCotacaoHoje"), ds, QStringLiteral("COTACAO_HOJE"), 8, 44, 130));
    // Takes the last third of the 990-wide panel, after pCotacao at 330. Its rows use the same
    // heights as the national panel (20, 44, 68, 140), so original, updated, settled and open
    // amounts read across. Change a height in one panel and the other has to follow.
    pMoedaEstrangeira = new ui::TPanel(Panel4, QStringLiteral("pMoedaEstrangeira"), QStringLiteral("U$"));
    pMoedaEstrangeira->SetBounds(660, 0, 330, 170);
    Mostra(Campo<ui::TDBEdit>(pMoedaEstrangeira, QStringLiteral("DBEditOriginalE"), ds, QStringLiteral("VALOR_TOTAL_CONVERTIDO"), 8, 20, 130));
    Mostra(Campo<ui::TDBEdit>(pMoedaEstrangeira, QStringLiteral("DBEditAtualizadoE"), ds, QStringLiteral("VALOR_ATUALIZADO_DOLAR"), 8, 44, 130));
    DBEditLiquidadoDolar = Mostra(Campo<ui::TDBEdit>(pMoedaEstrangeira, QStringLiteral("DBEditLiquidadoDolar"), DS_Resumo, QStringLiteral("VALOR_LIQUIDO_DOLAR"), 8, 68, 130));
    Mostra(Campo<ui::TDBEdit>(pMoedaEstrangeira, QStringLiteral("DBEditAbertoE"), ds, QStringLiteral("VALOR_ABERTO_DOLAR"), 8, 140, 130));
  }
  pnlFechamentoCambio = new ui::TPanel(t, QStringLiteral("pnlFechamentoCambio"), QStringLiteral("Fechamento Câmbio"));
  pnlFechamentoCambio->SetBounds(8, 220, 300, 56);
  DBEditDataCambio = Campo<ui::TDBDateEdit>(pnlFechamentoCambio, QStringLiteral("DBEditDataCambio"), ds, QStringLiteral("DATA_FECHAMENTO_CAMBIO"), 8, 26, 100);
  DBEditValorCambio = Campo<ui::TRxDBCalcEdit>(pnlFechamentoCambio, QStringLiteral("DBEditValorCambio"), ds, QStringLiteral("VALOR_FECHAMENTO_CAMBIO"), 116, 26, 120);
  pnlMoedaNacional = new ui::TPanel(t, QStringLiteral("pnlMoedaNacional"), QStringLiteral("Moeda Nacional"));
  pnlMoedaNacional->SetBounds(316, 220, 420, 56);
  lblCifraNacional1 = Rotulo(pnlMoedaNacional, QString(), 8, 30, QStringLiteral("lblCifraNacional1"));
  DBEditValorConvertido = Mostra(Campo<ui::TDBEdit>(pnlMoedaNacional, QStringLiteral("DBEditValorConvertido"), ds, QStringLiteral("VALOR_CONVERTIDO"), 40, 26, 130));
  lblCifraNacional2 = Rotulo(pnlMoedaNacional, QString(), 180, 30, QStringLiteral("lblCifraNacional2"));
  DBEditValorCambioTitulo = Mostra(Campo<ui::TDBEdit>(pnlMoedaNacional, QStringLiteral("DBEditValorCambioTitulo"), ds, QStringLiteral("VALOR_CAMBIO"), 212, 26, 130));
  QWidget* lp = TabSheet7;
  Rotulo(lp, QStringLiteral("Data"), 8, 4);
  DBEditDataLucroPerda = Campo<ui::TDBDateEdit>(lp, QStringLiteral("DBEditDataLucroPerda"), ds, QStringLiteral("DATA_LUCRO_PERDA"), 8, 20, 100);
  Rotulo(lp, QStringLiteral("Moeda"), 116, 4);
  DBEditIndiceLucroPerda = Campo<ui::TDBEdit>(lp, QStringLiteral("DBEditIndiceLucroPerda"), ds, QStringLiteral("CODIGO_INDICE_LUCRO_PERDA"), 116, 20, 60);
  DBEditIndiceLucroPerda->OnExit = [this](ui::TObject* s) { DBEditIndiceLucroPerdaExit(s); };
  Rotulo(lp, QStringLiteral("Valor"), 184, 4);
  DBEditValorLucroPerda = Campo<ui::TRxDBCalcEdit>(lp, QStringLiteral("DBEditValorLucroPerda"), ds, QStringLiteral("VALOR_LUCRO_PERDA"), 184, 20, 110);

  // Lookups and exits.
  b_cliente->OnClick = [this](ui::TObject* s) { b_clienteClick(s); };
  btnCedente->OnClick = [this](ui::TObject* s) { btnCedenteClick(s); };
  b_emitente->OnClick = [this](ui::TObject* s) { b_emitenteClick(s); };
  b_representante->OnClick = [this](ui::TObject* s) { b_representanteClick(s); };
  b_empresa->OnClick = [this](ui::TObject* s) { b_empresaClick(s); };
  b_Local->OnClick = [this](ui::TObject* s) { b_LocalClick(s); };
  B_Especie->OnClick = [this](ui::TObject* s) { B_EspecieClick(s); };
  b_Especie_Cobranca->OnClick = [this](ui::TObject* s) { b_Especie_CobrancaClick(s); };
  b_banco->OnClick = [this](ui::TObject* s) { b_bancoClick(s); };
  b_conta_corrente->OnClick = [this](ui::TObject* s) { b_conta_correnteClick(s); };
  b_empenho->OnClick = [this](ui::TObject* s) { b_empenhoClick(s); };
  b_objeto_custo->OnClick = [this](ui::TObject* s) { b_objeto_custoClick(s); };
  b_indice->OnClick = [this](ui::TObject* s) { b_indiceClick(s); };
  // The exit handlers are members rather than inline code because FormShow also calls several of
  // them directly, to run them for the loaded title without the clerk visiting the field.
  DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
  edtCedente->OnExit = [this](ui::TObject* s) { edtCedenteExit(s); };
  DBEdit14->OnExit = [this](ui::TObject* s) { DBEdit14Exit(s); };
  DBEdit16->OnExit = [this](ui::TObject* s) { DBEdit16Exit(s); };
  DBEdit30->OnExit = [this](ui::TObject* s) { DBEdit30Exit(s); };
  DBEdit11->OnExit = [this](ui::TObject* s) { DBEdit11Exit(s); };
  DBEdit12->OnExit = [this](ui::TObject* s) { DBEdit12Exit(s); };
  DBEdit8->OnExit = [this](ui::TObject* s) { DBEdit8Exit(s); };
  DBEdit27->OnEnter = [this](ui::TObject* s) { DBEdit27Enter(s); };
  DBEdit27->OnExit = [this](ui::TObject* s) { DBEdit27Exit(s); };
  DBEdit17->OnExit = [this](ui::TObject* s) { DBEdit17Exit(s); };
  DBEdit3->OnExit = [this](ui::TObject* s) { DBEdit3Exit(s); };
  DBEdit15->OnExit = [this](ui::TObject* s) { DBEdit15Exit(s); };
  dbEdtMoeda->OnExit = [this](ui::TObject* s) { dbEdtMoedaExit(s); };
  DBEdit4->OnExit = [this](ui::TObject* s) { DBEdit4Exit(s); };
  CriaAbasLinhas();
  CriaAbaBoleto();
  CriaAbaSerasa();
  CriaAbasHistorico();
  PageControl1->OnChange = [this](ui::TObject* s) { PageControl1Change(s); };
  // The observation rows are applied inside the title's save.
  OnCommit = [this](bool) {
    // Does nothing when the observations are closed or unchanged. The cached rows are only applied
    // here; B_GravaClick confirms them with CommitUpdates after Grava has returned, so an
    // exception in the save skips that confirmation.
    if (Q_Observacao->Active() && Q_Observacao->UpdatesPending()) Q_Observacao->ApplyUpdates();
  };
  FirstTabField = DBEdit11;
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(PageControl1);
}

TF_Titulo_Receber_Novo_Detalhe::~TF_Titulo_Receber_Novo_Detalhe() {
  // Called at the start while this object is still whole: once the base destructor runs, C++ no
  // longer dispatches virtual calls to this class.
  BeforeDestruction();
  // The instalment and comment windows made by this window work on its list and its comments: they go
  // with them (kept, the next title window would find them bound to what is gone).
  if (F_GerarParcelasContasReceber && F_GerarParcelasContasReceber->Owner() == this) delete F_GerarParcelasContasReceber;
  // The owner test spares an instance that another window created, because that one doesn't depend
  // on this window.
  if (F_Acompanhamento_Titulo_Receber && F_Acompanhamento_Titulo_Receber->Owner() == this) delete F_Acompanhamento_Titulo_Receber;
  // Cleared only when it points at this object, so destroying one window doesn't wipe the pointer
  // to another.
  if (F_Titulo_Receber_Novo_Detalhe == this) F_Titulo_Receber_Novo_Detalhe = nullptr;
}

// Fills captions and stored codes as two parallel lists, so a new origin must be added to both at
// the same place. The first five indexes are fixed, and code in this window relies on 0 (D), 1 (P)
// and 2 (F). "Mensalidades" is inserted before "Conversão" when the academic option is on, which
// moves "Conversão" from index 5 to 6: look that one up by its value, not by index.
void OrigensDoTitulo(ui::TRadioGroupCtl& grupo) {
  QStringList itens{QStringLiteral("Diversos"), QStringLiteral("Previsões"), QStringLiteral("Faturamento"),
                    QStringLiteral("Contrato"), QStringLiteral("Adiantamento")};
  QStringList valores{QStringLiteral("D"), QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("T"), QStringLiteral("A")};
  if (ConfigKolva(QStringLiteral("utiliza_academico")).toInt() == 1) {
    itens << QStringLiteral("Mensalidades");
    valores << QStringLiteral("M");
  }
  itens << QStringLiteral("Conversão");
  valores << QStringLiteral("O");
  grupo.SetItems(itens);
  grupo.Values = valores;
}

// Returns the list's own dataset, not a copy. Posting, closing or moving it from here changes what
// the list window shows too, and reopening it puts a different row under every bound control.
db::TDataSet& TF_Titulo_Receber_Novo_Detalhe::Titulo() const { return *Lista->Q_Titulo_Receber; }

// True for a change to an existing row as well as for a new one. Code that must tell them apart
// compares State with dsInsert itself.
bool TF_Titulo_Receber_Novo_Detalhe::Editando() const {
  const db::TDataSetState s = Titulo().State();
  return s == db::TDataSetState::dsEdit || s == db::TDataSetState::dsInsert;
}

// The origin items are in place before the registered steps run, so a step may rely on them. The
// boleto flag is lowered here; code that wants the quiet opening described at FormShow has to
// raise it afterwards.
void TF_Titulo_Receber_Novo_Detalhe::FormCreate(ui::TObject*) {
  ImpressaoBoletoPelaTelaTituloReceber = false;
  vErroHomologacao = false;
  OrigensDoTitulo(*AdrockDBRadioGroup1);
  for (const auto& passo : TitulosReceberHooks().AoCriar) passo(*this);
}

// The query is closed first because a new parameter value has no effect on a result that is
// already open.
void TF_Titulo_Receber_Novo_Detalhe::AbreParametro(const rtl::Variant& codigo_empresa) {
  Q_Parametro->Close();
  Q_Parametro->ParamByName(QStringLiteral("codigo_empresa")).SetValue(codigo_empresa);
  Q_Parametro->Open();
}

// Their parameter CHAVE comes from the list's current row (their master data source).
void TF_Titulo_Receber_Novo_Detalhe::AbreHistoricos() {
  for (db::TQuery* q : {Q_Comissao, Q_HistCancelamentoBaixa}) {
    q->Close();
    q->Open();
  }
}

// Works in two stages, since the first query supplies parameters of the second: Q_ConfigKolva
// finds the currencies, then Q_Resumo sums the receipts by them. A title without foreign receipts
// gives null currencies, and in SQL an equality with null is not true, so those sums stay at zero.
// With conta_moeda_internacional at 0, a zero sum in the company's currency is replaced by the
// receipt currency's: E1 = 0 and I1 = 250 show 250.
void TF_Titulo_Receber_Novo_Detalhe::AbreResumo(const rtl::Variant& chave) {
  Q_ConfigKolva->Close();
  Q_ConfigKolva->ParamByName(QStringLiteral("sequencial_titulo_receber")).SetValue(chave);
  Q_ConfigKolva->Open();
  Q_Resumo->Close();
  Q_Resumo->ParamByName(QStringLiteral("moeda_internacional1")).SetValue(Q_ConfigKolva->FieldValue(QStringLiteral("moeda_internacional1")));
  Q_Resumo->ParamByName(QStringLiteral("moeda_internacional2")).SetValue(Q_ConfigKolva->FieldValue(QStringLiteral("moeda_internacional2")));
  Q_Resumo->ParamByName(QStringLiteral("sequencial")).SetValue(chave);
  Q_Resumo->Open();
}

// Tells whether the title has a collection instruction that modifies the field marked by the
// letter. FormShow and B_GravaClick use it with T to close the discount and with L to close the
// local company. A null CHAVE matches no row, so the count is 0 and the answer false.
bool TF_Titulo_Receber_Novo_Detalhe::ExisteInstrucaoCampo(const QString& letra) {
  const rtl::Variant n = Um(QStringLiteral(
      "SELECT /*PRG #4050*/ COUNT(*) liberado FROM KOLVA_FIN.INSTRUCAO_TITULO IT, KOLVA_FIN.INSTRUCAO_COBRANCA IC\n"
      " WHERE IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA AND IC.CAMPO_MODIFICACAO = :campo\n"
      "   AND IT.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber"),
      {{QStringLiteral("campo"), rtl::Variant(letra.toUpper())},
       {QStringLiteral("sequencial_titulo_receber"), Titulo().FieldValue(QStringLiteral("CHAVE"))}});
  return n.toInt() > 0;
}

// Switches value and date together. Only enabling and colour change, so a date made read-only by
// AjustaDataDesconto remains so.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaDesconto(bool habilitar) {
  Liga(DBEditDesconto, habilitar);
  Liga(DBDateDesconto, habilitar);
}

void TF_Titulo_Receber_Novo_Detalhe::HabilitaEmpresaLocal(bool habilitar) {
  Liga(DBEdit11, habilitar);
  b_Local->SetEnabled(habilitar);
}

// Reads the enabled state of the discount, so it must run after HabilitaDesconto. A null or zero
// discount can't have a limit date: the date is locked, and cleared too when the row is being
// edited. In browse state the stored date is left as it is, since a field can't be changed there.
// This method only locks the date and never unlocks it.
void TF_Titulo_Receber_Novo_Detalhe::AjustaDataDesconto() {
  if (DBEditDesconto->Enabled()) {
    const db::TField& d = Titulo().FieldByName(QStringLiteral("DESCONTO"));
    if (d.IsNull() || d.AsFloat() == 0) {
      if (Editando()) Titulo().FieldByName(QStringLiteral("DATA_DESCONTO")).Clear();
      DBDateDesconto->SetReadOnly(true);
      DBDateDesconto->SetColor(ui::clMenu);
    }
  } else {
    DBDateDesconto->SetReadOnly(true);
  }
}

// Goes through the candidates in the order listed and stops at the first that can take focus and
// isn't read-only. It has to run after the rules that set those states. When none qualifies, the
// focus stays where it was.
void TF_Titulo_Receber_Novo_Detalhe::FocaPrimeiroCampo() {
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{
           DBEdit11, DBEdit30, DBEdit12, DBEdit1, DBEdit2, DBEdit14, DBEdit16, DBEdit3, DBEdit15, DBEdit8, DBEdit27, DBEdit17,
           DBEditNotaSaida, DBEditEspecieNota, DBEditSerieNota, dbEdtMoeda, DBEdit4, DBEditMulta, DBEditMora}) {
    if (c->CanFocus() && !c->ReadOnly()) {
      c->SetFocus();
      return;
    }
  }
}

// Walks the components and picks them by exact class name, so a control type missing from the two
// lists, such as the radio group, is left as it is. Entry fields are also greyed, while buttons
// and boxes are only disabled. It takes in speed buttons wholesale, which is why callers switch
// B_Sair on again afterwards.
void TF_Titulo_Receber_Novo_Detalhe::DesabilitaComponentes() {
  for (ui::TComponent* comp : Components()) {
    auto* c = dynamic_cast<ui::TControl*>(comp);
    // Non-visual components such as queries are in the same collection; the cast returns null for
    // them and they are skipped.
    if (!c) continue;
    const QString k = c->ClassName();
    if (k == QStringLiteral("TDBEdit") || k == QStringLiteral("TEdit") || k == QStringLiteral("TDBMemo") ||
        k == QStringLiteral("TDBDateEdit") || k == QStringLiteral("TRxDBCalcEdit")) {
      c->SetEnabled(false);
      c->SetColor(ui::clBtnFace);
    } else if (k == QStringLiteral("TDBCheckBox") || k == QStringLiteral("TSpeedButton") || k == QStringLiteral("TComboBox") ||
               k == QStringLiteral("TDBComboBox")) {
      c->SetEnabled(false);
    }
  }
}

// The two branches are not mirror images. Opening also frees penalty, discount, expenses and
// species, which locking doesn't touch, so opening and then locking doesn't bring back the earlier
// state. Locking still leaves the bank editable. The locked branch reads Q_Parametros, which
// FormShow must have opened for the title's company.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaEdicaoTitulo(bool habilitar) {
  if (habilitar) {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             DBEdit1, DBEdit3, DBEdit16, DBEdit15, dbEdtMoeda, DBEdit4, DBEditMora, DBEditMulta, DBEdit8, DBDateEdit1,
             AdrockDBDateTimeEdit2, DBDateEdit3, DBEdit27, DBEdit30, DBEdit12, DBEditDesconto, DBEditDespesas})
      Edita(c, true);
    for (ui::TSpeedButton* b : {b_banco, b_Especie_Cobranca, b_empresa, B_Especie, b_representante, b_empenho, b_indice,
                                b_objeto_custo})
      b->SetEnabled(true);
    // A refund of a supplier advance has its client already decided, so that field stays closed
    // even when the rest opens.
    const bool cliente = !Lista->AdiantamentoFornecedorDetalhe;
    Edita(DBEdit2, cliente);
    b_cliente->SetEnabled(cliente);
    return;
  }
  // The locked state of a title from invoicing or of a monthly fee.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit1, DBEdit2, DBEdit16, DBEdit3, DBEdit15, dbEdtMoeda, DBEdit4,
                                                              DBDateEdit1, AdrockDBDateTimeEdit2, DBDateEdit3})
    Edita(c, false);
  // True only when the company has a parameter row and its default collection species is 0. An
  // unopened or empty query counts as "not known", and interest and species then keep their
  // present state.
  const bool semEspeciePadrao = Q_Parametros->Active() && !Q_Parametros->IsEmpty() &&
                                Q_Parametros->FieldByName(QStringLiteral("codigo_especie_cobranca")).AsInteger() == 0;
  if (semEspeciePadrao) {
    Edita(DBEditMora, false);
    Edita(DBEdit8, false);
    b_Especie_Cobranca->SetEnabled(false);
  }
  Edita(DBEdit27, true);
  b_banco->SetEnabled(true);
  // With data replication in use the company may not be changed from here, so field and button
  // close together.
  const bool replica = ConfigKolva(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1;
  Edita(DBEdit30, !replica);
  b_empresa->SetEnabled(!replica);
  for (ui::TSpeedButton* b : {b_representante, b_cliente, b_empenho, b_indice, b_objeto_custo}) b->SetEnabled(false);
  // A title integrated from the outside system keeps client, agent, collection species and interest open.
  const db::TDataSet& d = Titulo();
  if (d.FieldByName(QStringLiteral("ORIGEM")).AsString() == QStringLiteral("F") && semEspeciePadrao &&
      !Vazio(d.FieldByName(QStringLiteral("DATA_INTEGRACAO"))) && !Vazio(d.FieldByName(QStringLiteral("NUMERO_RECNO_DATAFLEX")))) {
    // Has to come last, because it reopens fields that the lines above have just locked. Both
    // integration marks must be filled: with only DATA_INTEGRACAO set, the fields stay locked.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit2, DBEdit16, DBEdit8, DBEditMora}) Edita(c, true);
    for (ui::TSpeedButton* b : {b_cliente, b_representante, b_Especie_Cobranca}) b->SetEnabled(true);
  }
}

// Only the value 1 grants the right, with surrounding spaces ignored. A database user without an
// employee row gets an empty value, which counts as no right.
bool TF_Titulo_Receber_Novo_Detalhe::UsuarioAlteraTitulo() {
  const rtl::Variant v = Um(QStringLiteral("SELECT /*PRG #4050*/ alterar_titulo FROM KOLVA_RH.FUNCIONARIO WHERE username = :u"),
                            {{QStringLiteral("u"), rtl::Variant(UsuarioBanco())}});
  return v.toString().trimmed() == QStringLiteral("1");
}

// Picks one rule in a fixed order: new title, consultation, origin F or M, origin P, then the
// user's right for the remaining origins. The order matters, because a new title is opened before
// its origin or the consultation flag is looked at. Later steps of FormShow still adjust single
// fields, so this must run before them.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaCamposPorSituacao() {
  db::TDataSet& d = Titulo();
  const bool replica = ConfigKolva(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1;
  auto empresaPorReplicacao = [&] {
    Edita(DBEdit30, !replica);
    b_empresa->SetEnabled(!replica);
  };
  // Takes the client separately because it doesn't always follow the other fields: for a forecast
  // the group opens while the client stays closed.
  auto grupo = [&](bool e, bool cliente) {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit1, DBEdit16, DBEdit3, DBEdit15}) Edita(c, e);
    Edita(DBEdit2, cliente);
  };
  auto resto = [&](bool e) {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{dbEdtMoeda, DBEdit4, DBEditMora, DBEdit8, DBDateEdit1,
                                                                AdrockDBDateTimeEdit2, DBDateEdit3})
      Edita(c, e);
  };
  // A new row has no history to protect, so nearly everything opens, whatever the user's right to
  // alter existing titles.
  if (d.State() == db::TDataSetState::dsInsert) {
    const bool cliente = !Lista->AdiantamentoFornecedorDetalhe;
    grupo(true, cliente);
    resto(true);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEditMulta, DBEditDesconto, DBEditDespesas, DBEdit12, DBEdit27, DBEdit30})
      Edita(c, true);
    for (ui::TSpeedButton* b : {b_Local, b_empresa, B_Especie, b_representante, b_empenho, b_objeto_custo, b_Especie_Cobranca,
                                b_banco, b_conta_corrente, b_emitente, btnCedente, b_indice})
      b->SetEnabled(true);
    b_cliente->SetEnabled(cliente);
    return;
  }
  // Leaves the controls exactly as they are; the consultation doesn't open or close anything at
  // this point.
  if (Lista->consulta) return;
  const QString origem = d.FieldByName(QStringLiteral("ORIGEM")).AsString();
  if (origem == QStringLiteral("F") || origem == QStringLiteral("M")) {
    HabilitaEdicaoTitulo(false);
    return;
  }
  if (origem == QStringLiteral("P")) {
    grupo(true, false);
    resto(true);
    empresaPorReplicacao();
    b_cliente->SetEnabled(false);
    for (ui::TSpeedButton* b : {B_Especie, b_Especie_Cobranca, b_representante, b_empenho, b_indice, b_objeto_custo})
      b->SetEnabled(true);
    return;
  }
  // Remaining origins, such as D, depend on the right of the connected user. Without it the fields
  // are read-only and the lookup buttons disabled, so a value can't be changed through a lookup
  // either.
  const bool direito = UsuarioAlteraTitulo();
  grupo(direito, direito);
  resto(direito);
  empresaPorReplicacao();
  for (ui::TSpeedButton* b : {b_Especie_Cobranca, b_representante, b_cliente, b_empenho, b_indice, b_objeto_custo})
    b->SetEnabled(direito);
  // Only opens the species lookup. Without the right it keeps the state it already had.
  if (direito) B_Especie->SetEnabled(true);
}

// Runs once per showing with the title already on the list's current row. The order is part of the
// logic: queries open first, then the field exits refresh what depends on them, then the general
// enabling rules run, and then the exceptions that undo parts of them. A new rule belongs after
// the ones it must override.
void TF_Titulo_Receber_Novo_Detalhe::FormShow(ui::TObject* Sender) {
  const TConfigKolvaLida configuracao;   // the opening reads the configuration row once
  db::TDataSet& d = Titulo();
  auto campo = [&](const char* n) -> db::TField& { return d.FieldByName(QString::fromLatin1(n)); };
  // Taken once at the start, so that the later steps agree on whether the title is new, whatever
  // the handlers called in between do to the dataset.
  const bool inserindo = d.State() == db::TDataSetState::dsInsert;
  // 1-3.
  PesquisarConta = false;
  mora = 0;
  multa = 0;
  plano_contas_unificado = static_cast<int>(ConfigKolva(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt());
  nUtilizaEmpresaLocal = static_cast<int>(ConfigKolva(QStringLiteral("UTILIZA_EMPRESA_LOCAL")).toInt());
  lblEmpenho->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
  Q_Documento->Close();
  // Falls back to CHAVE when SEQUENCIAL_TITULO_RECEBER is null, so the origin document is looked
  // up by whichever key is filled.
  Q_Documento->ParamByName(QStringLiteral("Sequencial")).SetValue(campo("SEQUENCIAL_TITULO_RECEBER").IsNull()
                                                                       ? campo("CHAVE").Value()
                                                                       : campo("SEQUENCIAL_TITULO_RECEBER").Value());
  Q_Documento->Open();
  Q_Parametros->Close();
  Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(campo("CODIGO_EMPRESA").Value());
  Q_Parametros->Open();
  const bool semEspeciePadrao =
      !Q_Parametros->IsEmpty() && Q_Parametros->FieldByName(QStringLiteral("CODIGO_ESPECIE_COBRANCA")).AsInteger() == 0;
  lblEmissao->SetCaption(semEspeciePadrao ? QStringLiteral("Movimento") : QStringLiteral("Emissão"));
  AbreParametro(campo("CODIGO_EMPRESA").Value());
  // 4-5.
  FirstTabField = DBEdit11;
  // With the boleto flag raised, the base handling here and the focusing further down are both
  // skipped, while the queries and rules still run. The window's data is then ready without its
  // normal interactive start.
  if (!ImpressaoBoletoPelaTelaTituloReceber) TF_DetailGrid2::FormShow(Sender);
  MainTable = Lista->Q_Titulo_Receber;
  // 6-7.
  if (!inserindo && plano_contas_unificado == 1) verifica_conta_contabil(campo("codigo_empenho").Value());
  Panel8->SetVisible(!Vazio(campo("SEQ_CONTA_CORRESPONDENTE")));
  // 8. The history and the tabs built elsewhere.
  AbreBaixas(campo("CHAVE").Value());
  // Each opening below takes the title's key or current row and must precede the step that reads
  // its result, as the Negociação tab depends on Q_Bordero being open.
  AbreResumo(campo("CHAVE").Value());
  CifrasResumo();
  AbreBordero();
  TabSheet4->SetTabVisible(!Q_Bordero->IsEmpty());
  TabSheet3->SetTabVisible(ConfigKolva(QStringLiteral("codigo_cooperativa")).toFloat() > 0);
  AbreInstrucoes();
  AbreObservacoes();
  AbreBoletos();
  // The registered steps find the title's queries open but come before the enabling rules. A step
  // that enables or disables a field covered by those rules will see its choice overridden further
  // down.
  for (const auto& passo : TitulosReceberHooks().AoMostrar) passo(*this);
  // 9. The client's tax number.
  {
    const rtl::Variant cgc = Um(QStringLiteral("SELECT /*PRG #4050*/ CGC, razao_social FROM KOLVA_FIN.Cliente WHERE Codigo_Cliente = :cliente"),
                                {{QStringLiteral("cliente"), campo("CODIGO_CLIENTE").Value()}});
    // Shows CGC, the first column selected. A title without a client finds no row, and the caption
    // is then empty.
    lblCNPJ->SetCaption(cgc.toString());
  }
  // 10.
  PageControl1->SetActivePage(TabSheet1);
  // The exit handlers are called directly, as if the clerk had left each field. The account or
  // empenho is handled only when filled. For the bank, Enter comes before Exit to keep the
  // sequence of a real visit.
  if (!Vazio(campo("CODIGO_EMPENHO"))) DBEdit3Exit(DBEdit3);
  DBEdit27Enter(DBEdit27);
  DBEdit27Exit(DBEdit27);
  DBEdit30Exit(DBEdit30);
  // 11-12.
  TabSheet7->SetTabVisible(ConfigKolva(QStringLiteral("controla_lucro_perda")).toInt() == 1);
  HabilitaDesconto(!ExisteInstrucaoCampo(QStringLiteral("T")));
  // Depends on the line above having just set the enabled state of the discount.
  AjustaDataDesconto();
  // 13.
  HabilitaCamposPorSituacao();
  // 14. The collection species of a typed title.
  if (campo("ORIGEM").AsString() == QStringLiteral("D") && !Vazio(campo("ID_ESPECIE_COBRANCA"))) {
    const rtl::Variant tipo = BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_COBRANCA"), QStringLiteral("tipo"),
                                         QStringLiteral("id_especie_cobranca"), QString(), campo("ID_ESPECIE_COBRANCA").Value());
    // Type CO without a correspondent bank closes the bank. Any other case opens it again, but not
    // in a consultation, where it keeps the state it has. Coming after HabilitaCamposPorSituacao,
    // this has the last word over the general rule for the bank.
    if (tipo.toString() == QStringLiteral("CO") && Vazio(campo("banco_correspondente"))) {
      Liga(DBEdit27, false);
      b_banco->SetEnabled(false);
    } else if (!Lista->consulta) {
      Liga(DBEdit27, true);
      b_banco->SetEnabled(true);
    }
  }
  // 15-16.
  gerou_parcela = 0;
  // Both marks are reset on each showing and read in FormClose, where they decide whether the list
  // is searched again. One left over from an earlier title would trigger that search for nothing.
  gerou_abatimento_integral = 0;
  if (ConfigKolva(QStringLiteral("CALCULO_FATURAMENTO")).toString().toUpper() == QStringLiteral("METODO_C")) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ numero_recno_dataflex, data_integracao, origem FROM KOLVA_FIN.TITULO_RECEBER "
                                 "WHERE sequencial_titulo_receber = :sequencial_titulo_receber"));
    q.ParamByName(QStringLiteral("sequencial_titulo_receber")).SetValue(campo("CHAVE").Value());
    q.Open();
    // The title number opens again when the stored title has a NUMERO_RECNO_DATAFLEX, or has an
    // integration date and origin F. The stored row is read afresh, so a title not yet saved finds
    // nothing and is unaffected. This stands after the general rules because they may have locked
    // the number.
    if (!q.IsEmpty() && !Lista->consulta &&
        (!q.Fields(0).IsNull() || (!q.Fields(1).IsNull() && q.Fields(2).AsString() == QStringLiteral("F"))))
      Edita(DBEdit1, true);
  }
  // 17. The emitter of a typed title.
  if (AdrockDBRadioGroup1->ItemIndex() == 0) {
    // Concerns origin index 0 only. Closing the emitter applies in a consultation too, while
    // opening it doesn't, so a consultation is never loosened here.
    const bool emitente = ConfigKolva(QStringLiteral("UTILIZA_EMITENTE_TITULO")).toInt() != 0;
    if (emitente && !Lista->consulta) {
      Liga(DBEdit14, true);
      b_emitente->SetEnabled(true);
    } else if (!emitente) {
      Liga(DBEdit14, false);
      b_emitente->SetEnabled(false);
    }
  }
  // 18.
  const bool conta = ConfigKolva(QStringLiteral("conta_corrente_titulo_receber")).toInt() == 1;
  // Hides all four controls of the account group together, so that no label or button is left
  // alone.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit17, b_conta_corrente, DBEditNomeConta, lblContaCorrente})
    c->SetVisible(conta);
  // 19-21. Currency.
  PaineisMoeda();
  // Acts only when the earlier rules left the currency open. Once a receipt exists the currency is
  // fixed, as the amounts received were recorded against it. Q_Baixa was opened near the top of
  // this method by AbreBaixas.
  if (b_indice->Enabled()) {
    if (!Q_Baixa->IsEmpty()) {
      Liga(dbEdtMoeda, false);
      b_indice->SetEnabled(false);
    } else if (!Lista->consulta) {
      Liga(dbEdtMoeda, true);
      b_indice->SetEnabled(true);
    }
  }
  DBEdit30Exit(DBEdit30);
  // 22. A refund of a supplier advance keeps its client.
  if (!inserindo) {
    const rtl::Variant n = Um(QStringLiteral("SELECT /*PRG #4050*/ COUNT(*) FROM KOLVA_FIN.Adiantamento_Resarcimento "
                                             "WHERE sequencial_titulo_receber = :T"),
                              {{QStringLiteral("T"), campo("CHAVE").Value()}});
    // A title tied to an advance refund must keep the client it was created for, so this undoes
    // any opening of the client by the rules above. A new title is skipped, having no stored link
    // yet.
    if (n.toInt() > 0) {
      DBEdit2->SetReadOnly(true);
      b_cliente->SetEnabled(false);
    }
  }
  // 23-24.
  old_banco = campo("CODIGO_BANCO").AsFloat();
  // Bank and account are remembered as numbers as they stood on opening, giving later code
  // something to compare the edited values with.
  old_conta = campo("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
  const int itens = static_cast<int>(AdrockDBRadioGroup1->Items().size());
  // The origin can be chosen only on a new title that isn't from invoicing, and then only between
  // the first two items. With six items, 0 and 1 are enabled and 2 to 5 disabled; on an existing
  // title all six are disabled.
  const bool novoTipado = campo("ORIGEM").AsString() != QStringLiteral("F") && inserindo;
  for (int i = 0; i < itens; ++i) AdrockDBRadioGroup1->SetItemEnabled(i, novoTipado && i < 2);
  // 25-26.
  HabilitaEmpresaLocal(!ExisteInstrucaoCampo(QStringLiteral("L")));
  // Placed after the main rules because it looks for the first field they left editable.
  if (!ImpressaoBoletoPelaTelaTituloReceber) FocaPrimeiroCampo();
  Q_ParametrosVenda->Close();
  Q_ParametrosVenda->ParamByName(QStringLiteral("codigo_empresa")).SetValue(campo("CODIGO_EMPRESA").Value());
  Q_ParametrosVenda->Open();
  // 28. A title of a load keeps its parties and companies.
  if (campo("SEQUENCIAL_ROMANEIO").AsFloat() != 0) {
    AdrockDBRadioGroup1->SetEnabled(false);
    // Disabling acts on top of any read-only state set before, so these fields stay closed even
    // where an earlier rule made them editable.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit2, b_cliente, DBEdit11, b_Local, DBEdit30, b_empresa})
      c->SetEnabled(false);
  }
  // 29.
  if (Lista->habilitarDataEmissao(d)) {
    Edita(DBDateEdit1, true);
  } else {
    // Edita enables the control even when locking it, so the next line has to disable it again.
    // Reversing the two lines would leave the date enabled.
    Edita(DBDateEdit1, false);
    DBDateEdit1->SetEnabled(false);
  }
  // 30-32.
  ConfiguraAprovacao();
  // A typed manual title whose approval state is filled and isn't P (N, A or R, for example) is
  // locked whatever the rules above opened. The early return skips the collection parameter block,
  // so the two closing calls are repeated here. A null state is treated as not yet sent, and the
  // title stays open.
  if (campo("MANUAL").AsInteger() == 1 && campo("ORIGEM").AsString() == QStringLiteral("D") &&
      !campo("SITUACAO_APROVACAO").IsNull() && campo("SITUACAO_APROVACAO").AsString() != QStringLiteral("P")) {
    HabilitaEdicaoTitulo(false);
    HabilitaBotoesBoleto();
    RecolhePainelComissao();
    return;
  }
  // Opened from the collection parameters, the window is for viewing only. Since the sweep
  // disables the speed buttons as well, B_Sair is switched on again or the clerk couldn't leave by
  // it. The boleto buttons are set afterwards because the sweep would undo them.
  if (Lista->ConsultaParametrosCobranca) {
    DesabilitaComponentes();
    HabilitaEmpresaLocal(false);
    B_Sair->SetEnabled(true);
  }
  HabilitaBotoesBoleto();
  // 33.
  RecolhePainelComissao();
}

// Applies the viewing lock again on each activation, after the base handling, so that nothing the
// activation does leaves fields open.
void TF_Titulo_Receber_Novo_Detalhe::FormActivate(ui::TObject* Sender) {
  TF_DetailGrid2::FormActivate(Sender);
  if (Lista->ConsultaParametrosCobranca) {
    DesabilitaComponentes();
    HabilitaEmpresaLocal(false);
    B_Sair->SetEnabled(true);
  }
}

// Shows the approval button and panel only for a manual title of origin index 0 in a company that
// requires approval. It does nothing while the window isn't visible. The origin group's change
// handler calls it too, so a change of origin updates both at once.
void TF_Titulo_Receber_Novo_Detalhe::ConfiguraAprovacao() {
  if (!Visible()) return;
  const db::TDataSet& d = Titulo();
  const bool obrigatoria = Q_Parametros->Active() && !Q_Parametros->IsEmpty() &&
                           Q_Parametros->FieldByName(QStringLiteral("obrig_aprov_receber_manuais")).AsInteger() == 1;
  const bool mostra = obrigatoria && d.FieldByName(QStringLiteral("MANUAL")).AsInteger() == 1 &&
                      AdrockDBRadioGroup1->ItemIndex() == 0;
  B_EnviarAprovacao->SetVisible(mostra);
  pnlSituacaoAprovacao->SetVisible(mostra);
  if (!mostra) return;
  PintaSituacaoAprovacao();
  const QString s = d.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString();
  // An empty state counts as P, pending. The captions set here are more than text:
  // B_EnviarAprovacaoClick compares the caption to decide its direction, so a changed wording must
  // be changed there as well.
  if (s == QStringLiteral("P") || s.isEmpty()) {
    B_EnviarAprovacao->SetCaption(QStringLiteral("Enviar Aprovação"));
    B_EnviarAprovacao->SetHint(QStringLiteral("Enviar Título para Aprovação"));
  } else {
    B_EnviarAprovacao->SetCaption(QStringLiteral("Retornar Edição"));
    B_EnviarAprovacao->SetHint(QStringLiteral("Retornar Enviar Título Edição"));
  }
}

// Colours the panel by approval state, treating an empty or unlisted state like P. The label is
// first set back to "Aprovação", because state R replaces it with "Reprovação" and the next title
// would otherwise keep that word.
void TF_Titulo_Receber_Novo_Detalhe::PintaSituacaoAprovacao() {
  lblAprovacao->SetCaption(QStringLiteral("Aprovação"));
  QString s = Titulo().FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString();
  if (s.isEmpty()) s = QStringLiteral("P");
  if (s == QStringLiteral("N")) {
    pnlSituacaoAprovacao->SetColor(ui::clYellow);
    pnlSituacaoAprovacao->SetFontColor(ui::clBlack);
  } else if (s == QStringLiteral("A")) {
    // A TColor holds red in the low byte, then green, then blue. Red 0, green 158 and blue 15
    // therefore give 0x0F9E00, a green; the last branch packs 43, 120 and 228 into 0xE4782B, a
    // blue.
    pnlSituacaoAprovacao->SetColor(static_cast<ui::TColor>(0 | (158 << 8) | (15 << 16)));
    pnlSituacaoAprovacao->SetFontColor(ui::clWhite);
  } else if (s == QStringLiteral("R")) {
    pnlSituacaoAprovacao->SetColor(ui::clRed);
    pnlSituacaoAprovacao->SetFontColor(ui::clWhite);
    lblAprovacao->SetCaption(QStringLiteral("Reprovação"));
  } else {
    pnlSituacaoAprovacao->SetColor(static_cast<ui::TColor>(43 | (120 << 8) | (228 << 16)));
    pnlSituacaoAprovacao->SetFontColor(ui::clWhite);
  }
}

// Sends the title for approval, or brings it back to editing, by one update of the stored row that
// is then copied to the dataset. Pending edits are saved first, so that the approval covers what
// is on screen. The checks rely on ErroAborta not returning.
void TF_Titulo_Receber_Novo_Detalhe::B_EnviarAprovacaoClick(ui::TObject*) {
  db::TDataSet& d = Titulo();
  auto campo = [&](const char* n) -> db::TField& { return d.FieldByName(QString::fromLatin1(n)); };
  if (Editando()) {
    // Inside a return nothing is saved at this point, since the wizard decides when to store. An
    // unchanged record isn't saved either. The row then goes back to edit state for the clerk.
    if (!EmDevolucao() && RegistroAlterado(&d)) Grava();
    d.Edit();
  }
  if (!Vazio(campo("DATA_BAIXA"))) ErroAborta(QStringLiteral("Operação não permitida! O Título já foi baixado."));
  // A request still awaiting a decision can't be withdrawn from this button; only states such as A
  // or R, or an unsent title, get past this line.
  if (campo("SITUACAO_APROVACAO").AsString() == QStringLiteral("N"))
    ErroAborta(QStringLiteral(
        "Existem Solicitações Pendentes de Aprovação para este Título! Aguarde passar pelo processo de Aprovação para Reabrir e "
        "realizar novas alterações!."));
  // The direction comes from the button's caption, not from the state field. Caption and state
  // must therefore change together, as they do in ConfiguraAprovacao and after the update below.
  const bool envia = B_EnviarAprovacao->Caption() == QStringLiteral("Enviar Aprovação");
  const QString pergunta =
      campo("SITUACAO_APROVACAO").AsString() == QStringLiteral("A")
          ? QStringLiteral("Título a Receber já Aprovado! Deseja Deseja remover a aprovação?")
          : QStringLiteral("Deseja ") + (envia ? QStringLiteral("Enviar para Aprovação") : QStringLiteral("Retornar para Edição")) +
                QStringLiteral(" o Título à Receber?");
  if (ui::MessageDlg(pergunta, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  // Sending stores N, awaiting a decision, and returning stores P. A return from A thus removes an
  // approval already given, which is why the question is worded differently for that state.
  const QString novo = envia ? QStringLiteral("N") : QStringLiteral("P");
  try {
    db::TQuery q;
    // Inside a merchandise return the wizard owns the transaction: the block then leaves it open.
    q.SQL.SetText(QStringLiteral(
                      "BEGIN /*PRG #4050*/\n"
                      "  UPDATE KOLVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = :SITUACAO, DATA_APROVACAO = NULL, "
                      "USUARIO_APROVACAO = NULL\n"
                      "   WHERE SEQUENCIAL_TITULO_RECEBER = :CHAVE;\n") +
                  (EmDevolucao() ? QString() : QStringLiteral("  COMMIT;\n")) + QStringLiteral("END;"));
    q.ParamByName(QStringLiteral("SITUACAO")).SetAsString(novo);
    q.ParamByName(QStringLiteral("CHAVE")).SetValue(campo("CHAVE").Value());
    q.ExecSQL();
    // The title's report goes with it, stored as its attachment.
    if (envia) Lista->GeraRelatorio(1, std::floor(DataHoraServidor()), campo("CHAVE").AsFloat());
    // Flips the caption after the update and the report, so that the next click does the opposite.
    // Had either of them thrown, the old caption would still stand.
    B_EnviarAprovacao->SetCaption(envia ? QStringLiteral("Retornar Edição") : QStringLiteral("Enviar Aprovação"));
    B_EnviarAprovacao->SetHint(envia ? QStringLiteral("Retornar Enviar Título Edição") : QStringLiteral("Enviar Título para Aprovação"));
    const bool editava = Editando();
    // Fields can be written only in edit state. The stored row is already updated, so these
    // assignments just bring the row on screen into line with it, and the dataset is left in edit
    // state.
    if (!editava) d.Edit();
    campo("SITUACAO_APROVACAO").SetAsString(novo);
    campo("DESCRICAO_SITUACAO_APROVACAO").SetAsString(envia ? QStringLiteral("Aguardando Aprovação") : QStringLiteral("Pendente"));
    campo("USUARIO_APROVA").Clear();
    campo("DATA_APROVA").Clear();
    campo("SITUACAO_APROVA").SetAsString(novo);
    PintaSituacaoAprovacao();
    // A title sent for approval is locked at once, without waiting for the window to be shown
    // again; one brought back opens again.
    HabilitaEdicaoTitulo(!envia);
  } catch (const rtl::EAbort&) {
    // EAbort is the silent cancel, whose message has already been given to the clerk. Its handler
    // must stay ahead of the general one, which would otherwise report it as a failure.
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg(QStringLiteral("Falha ao enviar o Título à Receber para Aprovação. Erro: ") + QString::fromUtf8(e.what()),
                   ui::mtError, ui::mbOK);
  }
}

// Saves the title and runs the instalment window on it. With a contract window open the title
// window then exits; otherwise the list's dataset is reopened on the resulting title and editing
// goes on. An empty value stops everything before anything is saved.
void TF_Titulo_Receber_Novo_Detalhe::b_parcelaClick(ui::TObject*) {
  if (Vazio(Titulo().FieldByName(QStringLiteral("VALOR")))) {
    ui::MessageDlg(QStringLiteral("Valor deve ser digitado !"), ui::mtError, ui::mbOK);
    if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
    return;
  }
  // The instalments are generated from a title already stored, so pending edits have to be saved
  // before that window opens.
  if (Editando()) Grava();
  // Created once and then reused for later clicks. The callbacks capture this window, which is why
  // the destructor deletes the instalment window when this one owns it.
  if (!F_GerarParcelasContasReceber) {
    F_GerarParcelasContasReceber = new TF_GerarParcelasContasReceber(this, Lista->Q_Titulo_Receber);
    F_GerarParcelasContasReceber->GravaTitulo = [this] { Grava(); };
    F_GerarParcelasContasReceber->RegistraParcela = [this](double chave) { Lista->RegistraParcela(chave); };
    // Looks at the contract window on each call, not on creation, so it follows a contract opened
    // or closed in between. Without a contract or its table the value is 0.
    F_GerarParcelasContasReceber->ValorContrato = [] {
      return F_Contrato_Detalhe && F_Contrato_Detalhe->MainTable
                 ? F_Contrato_Detalhe->MainTable->FieldByName(QStringLiteral("VALOR")).AsFloat()
                 : 0.0;
    };
  }
  TF_GerarParcelasContasReceber* parcelas = F_GerarParcelasContasReceber;
  if (F_Contrato_Detalhe) {
    // A disabled contract window ends the click here. The title has been saved by then, but no
    // instalment is generated.
    if (!F_Contrato_Detalhe->Enabled()) return;
    parcelas->PreparaModo(true);
    parcelas->ShowModal();
    B_SairClick(b_parcela);
    return;
  }
  parcelas->PreparaModo(false);
  parcelas->ShowModal();
  // Zero means that no new title came out of the instalment window. With 0 the title that was
  // current is reopened; with 815, for instance, title 815 is.
  const double chave = parcelas->v_new_sequencial != 0 ? parcelas->v_new_sequencial
                                                       : Titulo().FieldByName(QStringLiteral("CHAVE")).AsFloat();
  Lista->AbreTitulo(0, chave);
  Titulo().Edit();
  PageControl1->SetActivePage(TabSheet1);
  if (AdrockDBDateTimeEdit2->CanFocus()) AdrockDBDateTimeEdit2->SetFocus();
  // Makes AdrockDBDateTimeEdit2Exit copy the due date even though the title is no longer new, and
  // makes FormClose search the list again.
  gerou_parcela = 1;
}

// Adjusts client, empenho, bank, emitter and document fields to the chosen origin. It opens them
// without asking about consultation or user rights, so the rules in FormShow have to run after any
// change of origin made while loading.
void TF_Titulo_Receber_Novo_Detalhe::AdrockDBRadioGroup1Change(ui::TObject*) {
  // The group is bound to a field and may change before the list is set or its dataset is open;
  // reading the row's fields then isn't possible.
  if (!Lista || !Lista->Q_Titulo_Receber->Active()) return;
  ConfiguraAprovacao();
  const int item = AdrockDBRadioGroup1->ItemIndex();
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit2, DBEdit3}) Liga(c, true);
  b_cliente->SetEnabled(true);
  b_empenho->SetEnabled(true);
  Liga(DBEdit27, true);
  b_banco->SetVisible(true);
  b_banco->SetEnabled(true);
  if (item == 2) {   // Faturamento
    lblDocumentoOrigem->SetVisible(true);
    DBEditDocumentoOrigem->SetVisible(true);
    Liga(DBEdit14, true);
    b_emitente->SetEnabled(true);
  } else {
    lblDocumentoOrigem->SetVisible(false);
    DBEditDocumentoOrigem->SetVisible(false);
    if (item == 1) {   // Previsões
      // A forecast isn't tied to a client, so the code is emptied, but only while the row can be
      // written. HabilitaCamposPorSituacao follows the same idea and keeps the client closed for
      // origin P.
      if (Editando()) Titulo().FieldByName(QStringLiteral("CODIGO_CLIENTE")).Clear();
      Liga(DBEdit14, true);
      b_emitente->SetEnabled(true);
    } else {
      const bool emitente = ConfigKolva(QStringLiteral("UTILIZA_EMITENTE_TITULO")).toInt() != 0;
      Liga(DBEdit14, emitente);
      b_emitente->SetEnabled(emitente);
    }
  }
  // The account belongs to the bank, so its field, colour and button copy the bank's enabled state
  // instead of having a rule of their own.
  DBEdit17->SetEnabled(DBEdit27->Enabled());
  DBEdit17->SetColor(DBEdit27->Enabled() ? ui::clWindow : ui::clBtnFace);
  b_conta_corrente->SetEnabled(DBEdit27->Enabled());
}

// Keeps the due date equal to the original one while the title is being made. For an existing
// title it leaves at once, so a due date that was later postponed isn't overwritten.
void TF_Titulo_Receber_Novo_Detalhe::AdrockDBDateTimeEdit2Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (d.State() != db::TDataSetState::dsInsert && gerou_parcela != 1) return;
  // After instalments the row may have returned to browse state, where assigning the field would
  // fail.
  if (d.State() == db::TDataSetState::dsBrowse) d.Edit();
  d.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetValue(d.FieldValue(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")));
  // Once copied, the due date is closed and the focus moves on to the currency.
  DBDateEdit3->SetEnabled(false);
  if (dbEdtMoeda->CanFocus()) dbEdtMoeda->SetFocus();
}

// The base handling comes first; the resets after it then apply to the new title. Fine, interest
// and the supplier advance link are cleared so that nothing from the previous title is carried
// over.
void TF_Titulo_Receber_Novo_Detalhe::B_NovoClick(ui::TObject* Sender) {
  TF_DetailGrid2::B_NovoClick(Sender);
  lblCNPJ->SetCaption(QString());
  b_parcela->SetEnabled(true);
  mora = 0;
  multa = 0;
  Liga(DBEdit30, true);
  // Needed besides Liga, which doesn't touch the read-only flag: the previous title may have left
  // the company locked by the replication rule.
  DBEdit30->SetReadOnly(false);
  b_empresa->SetEnabled(true);
  Lista->id_adiantamento_fornecedor = 0;
}

// Saves and closes. The order is required: pending field exits, then the registered steps, then
// the observations, and only then the title, so that whatever they write is part of the same save.
void TF_Titulo_Receber_Novo_Detalhe::B_GravaClick(ui::TObject*) {
  // A speed button doesn't take the focus, so the field being typed in hasn't run its exit handler
  // yet. Without this call its last value could be stored unchecked and without the fields derived
  // from it.
  ExecutaOnExit();
  for (const auto& passo : TitulosReceberHooks().AoGravar) passo(*this);
  GravaObservacoes();
  if (EmDevolucao()) {
    // The return wizard commits: post and apply only.
    db::TQuery* q = Lista->Q_Titulo_Receber;
    // Observations are applied by hand here because this branch doesn't go through Grava. Both
    // sets are applied before either cache is confirmed, so an exception in the second skips both
    // confirmations.
    if (Editando()) q->Post();
    q->ApplyUpdates();
    Q_Observacao->ApplyUpdates();
    q->CommitUpdates();
    Q_Observacao->CommitUpdates();
    Close();
  } else {
    Grava();
    // Grava has applied the observations through OnCommit; confirming them here keeps them from
    // being sent a second time.
    Q_Observacao->CommitUpdates();
    Close();
  }
  // Runs after Close, so the window must still exist at that point; a close action that destroyed
  // it at once would break these two lines. The saved instructions are counted again, and the
  // discount and local company follow them.
  HabilitaDesconto(!ExisteInstrucaoCampo(QStringLiteral("T")));
  HabilitaEmpresaLocal(!ExisteInstrucaoCampo(QStringLiteral("L")));
}

void TF_Titulo_Receber_Novo_Detalhe::B_SairClick(ui::TObject* Sender) {
  // During a return the window just closes, leaving the fate of the unsaved row to the wizard.
  if (EmDevolucao()) Close();
  else TF_DetailGrid2::B_SairClick(Sender);
}

// Puts the window and the list back in order once the close is certain. Outside a return the base
// handling decides first and may refuse.
void TF_Titulo_Receber_Novo_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  if (!EmDevolucao()) {
    TF_DetailGrid2::FormClose(Sender, Action);
    // A refused close leaves the window in use, so nothing below may run: captions, list filter
    // and registered steps stay untouched.
    if (Action == ui::caNone) return;
  }
  // These captions vary with the title's currencies, so they go back to neutral text for the next
  // title shown in this window.
  for (ui::TLabel* l : {LbEstrangeira1, LbEstrangeira2}) l->SetCaption(QStringLiteral("Liquidado"));
  pMoedaNacional->SetCaption(QStringLiteral("Moeda Nacional"));
  if (gerou_abatimento_integral == 1) Lista->B_PesquisaClick(Lista->B_Pesquisa);
  // After generating instalments the list gets fresh filters and a search by numero, so that it
  // shows the title's instalments instead of the former selection. The handler of ComboBox1 runs
  // before ComboBox2 and the search text are set, so nothing it does can replace them. The search
  // comes last, when the filters are complete.
  if (gerou_parcela == 1) {
    Lista->Q_Titulo_Receber->Close();
    Lista->DBLookupComboBox1->SetKeyValue(rtl::Variant(0));
    Lista->CheckBox1->SetChecked(true);
    Lista->CheckBox2->SetChecked(false);
    Lista->CheckBox3->SetChecked(false);
    Lista->ComboBox1->SetItemIndex(0);
    Lista->ComboBox1Change(Lista->ComboBox1);
    Lista->ComboBox2->SetItemIndex(0);
    Lista->Word_Search->SetText(numero);
    Lista->B_PesquisaClick(Lista->B_Pesquisa);
  }
  // Runs after the list has been refreshed, so a registered step sees its final state.
  for (const auto& passo : TitulosReceberHooks().AoFechar) passo(*this);
  Lista->id_adiantamento_fornecedor = 0;
}
