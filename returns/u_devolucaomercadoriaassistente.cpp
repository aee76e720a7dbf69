// The return wizard: its pages, the transitions between them and the steps behind their buttons.
#include "returns/u_devolucaomercadoriaassistente.h"

#include <QTabBar>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_instrucao_titulo.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "returns/devolucao_host.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaoexportacaoprodutosmanual.h"
#include "returns/u_exportacaoprodutosexpedidos.h"
#include "returns/u_motivodevolucao.h"

// The constructor points this at the newest wizard and the destructor clears it, so it is null
// while no wizard exists and unshared code must test it before use.
TF_DevolucaoMercadoriaAssistente* F_DevolucaoMercadoriaAssistente = nullptr;

extern TDevolucaoMercadoriaHost* F_DevolucaoMercadoriaHost;

namespace {

// This text is also state: AvancarClick compares the captions of pages 0, 1, 5 and 11 with it to
// decide whether the press ends the wizard or moves on. A caption that differs by one character,
// the ampersand included, counts as "go on".
const QString kConcluir = QStringLiteral("&Concluir");
// Steps write this caption over kConcluir when a page has to lead on to another one, as page 1
// does for type 4. Set every caption that steers a page through these two constants.
const QString kAvancar = QStringLiteral("&Avançar >");

// A null column counts as zero, so sums and parameters built from it never see a null. A caller
// that must tell "no value" from a real 0 has to test IsNull itself.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }
double Numero(const rtl::Variant& v) { return v.isNull() ? 0.0 : v.toFloat(); }

// Frees a window made for one step when the step ends, whichever way.
template <class T>
struct Libera {
  // Held by reference, so freeing also nulls the caller's own pointer. With a global such as
  // F_DevolucaoDigitacaoPedido, no other code is left holding a dead window.
  T*& janela;
  ~Libera() { ui::FreeAndNil(janela); }
};

// Runs its action when the scope ends, whichever way (the page buttons a step leaves behind, the
// windows and flags it made).
template <class F>
struct AoSair {
  // The action also runs while an exception unwinds the scope. It must not throw, because a
  // destructor is noexcept by default and an escaping exception would end the program. Guards in
  // one scope run in reverse order of declaration.
  F acao;
  ~AoSair() { acao(); }
};
// This deduction guide lets a guard be written as AoSair name{[...]{...}}. A lambda's type cannot
// be spelled out, and before C++20 an aggregate is not deduced without a guide.
template <class F>
AoSair(F) -> AoSair<F>;

}  // namespace

// The fallback that Host() uses when a wizard has no host of its own. AbreAssistenteDevolucao sets
// it for the time a wizard is open and then puts the previous value back.
TDevolucaoMercadoriaHost* F_DevolucaoMercadoriaHost = nullptr;

// Builds the queries first, then the twelve pages with their buttons, and last sizes the window to
// its largest page. Nothing is opened and no host is asked for here, because
// AbreAssistenteDevolucao assigns host only after construction. Work that depends on the return
// belongs in FormShow or later.
TF_DevolucaoMercadoriaAssistente::TF_DevolucaoMercadoriaAssistente(ui::TComponent* AOwner)
    : ui::TForm(AOwner, QStringLiteral("F_DevolucaoMercadoriaAssistente")) {
  F_DevolucaoMercadoriaAssistente = this;
  SetCaption(QStringLiteral("Assistente - Devolução Mercadoria"));
  SetBorderStyle(ui::bsSingle);
  resize(498, 307);

  // The returned order's dataset (the record of a new order of a return).
  Q_Pedido = Make<db::TQuery>();
  Q_Pedido->Name = QStringLiteral("Q_Pedido");
  // Template of the inner select, with %1 for extra columns, %2 for an extra join and %3 for a
  // condition. VALOR_TOTAL multiplies by net weight for unit type 'U': quantity 10, weight 2.5 and
  // price 4 give 100, while another type gives 40. PESO takes the quantity as the weight for type
  // 'P' and otherwise multiplies it, so the same item weighs 10 or 25. A cancelled order ('C') is
  // not returned, and a null situation counts as 'A'.
  const QString ramo = QStringLiteral(
      "SELECT /* PRG #5123 */ P.*, TRUNC(P.DATA_EMISSAO) EMISSAO, RV.DESCRICAO REGIAO_VENDA,\n"
      "       EC.CODIGO_ENTIDADE CODIGO_ENTIDADE_CLIENTE, ECD.CGC CGC_CLIENTE, NVL(EC.FANTASIA, EC.NOME) NOME_FANTASIA_CLIENTE,\n"
      "       EC.NOME RAZAO_SOCIAL_CLIENTE, C.SEQUENCIAL_SITUACAO_CLIENTE, SC.DESCRICAO DESCRICAO_SITUACAO_CLIENTE,\n"
      "       C.SEQUENCIAL_TABELA_PRECO TABELA_CLIENTE, TP.NUMERO_TABELA, TP.DESCRICAO DESCRICAO_TABELA_PRECO,\n"
      "       CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,\n"
      "       ER.CODIGO_ENTIDADE CODIGO_ENTIDADE_REPRESENTANTE, ER.NOME RAZAO_SOCIAL_REPRESENTANTE,\n"
      "       NVL(ER.FANTASIA, ER.NOME) NOME_FANTASIA_REPRESENTANTE, ESP.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
      "       CAT.DESCRICAO DESCRICAO_CATEGORIA, SEC.DESCRICAO DESCRICAO_SECAO_COMERCIAL, ROM.NUMERO_LACRE,\n"
      "       EMP.RAZAO_SOCIAL, R.PERCENTUAL_LIMITE_PEDIDO,\n"
      "       NVL((SELECT SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', I.QUANTIDADE * NVL(PR.PESO_LIQUIDO, 0) * I.VALOR_UNITARIO,\n"
      "                              I.QUANTIDADE * I.VALOR_UNITARIO))\n"
      "              FROM KOLVA_VEN.ITEM_PEDIDO I, KOLVA_VEN.PRODUTO PR\n"
      "             WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO), 0) VALOR_TOTAL,\n"
      "       NVL((SELECT MAX(ECR.PEDIDO_MINIMO) FROM KOLVA_FIN.ESPECIE_COBRANCA_REPRES ECR\n"
      "             WHERE ECR.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE AND ECR.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,\n"
      "       (SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) QUANTIA_ITENS,\n"
      "       (SELECT COUNT(*) FROM KOLVA_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) NOTA_SAIDA,\n"
      "       NVL((SELECT SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'P', I.QUANTIDADE, I.QUANTIDADE * NVL(PR.PESO_LIQUIDO, 0)))\n"
      "              FROM KOLVA_VEN.ITEM_PEDIDO I, KOLVA_VEN.PRODUTO PR\n"
      "             WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO), 0) PESO,\n"
      "       %1\n"
      "  FROM KOLVA_VEN.PEDIDO P\n"
      "  LEFT OUTER JOIN KOLVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = P.SEQUENCIAL_REGIAO_VENDA\n"
      "  LEFT OUTER JOIN KOLVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
      "  LEFT OUTER JOIN KOLVA_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE\n"
      "  LEFT OUTER JOIN KOLVA_VEN.ENTIDADE_DOCUMENTO ECD ON ECD.ID_ENTIDADE = EC.ID_ENTIDADE\n"
      "  LEFT OUTER JOIN KOLVA_FIN.SITUACAO_CLIENTE SC ON SC.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
      "  LEFT OUTER JOIN KOLVA_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO\n"
      "  LEFT OUTER JOIN KOLVA_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
      "  LEFT OUTER JOIN KOLVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
      "  LEFT OUTER JOIN KOLVA_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE\n"
      "  LEFT OUTER JOIN KOLVA_FIN.ESPECIE_COBRANCA ESP ON ESP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
      "  LEFT OUTER JOIN KOLVA_VEN.CATEGORIA_PEDIDO CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      "  LEFT OUTER JOIN KOLVA_VEN.SECAO_COMERCIAL SEC ON SEC.ID_SECAO_COMERCIAL = P.ID_SECAO_COMERCIAL\n"
      "  LEFT OUTER JOIN KOLVA_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
      "  LEFT OUTER JOIN KOLVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
      "%2"
      " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_PEDIDO > 0 AND NVL(P.SITUACAO, 'A') <> 'C'\n"
      "   AND %3\n");
  // One select for orders with and without a sales team (a team that is gone hides the order), so
  // that every column keeps the table it was read from.
  const QString pedido = ramo.arg(QStringLiteral("EV.CODIGO_EQUIPE_VENDA, EV.DESCRICAO DESCRICAO_EQUIPE_VENDA"),
                                  QStringLiteral("  LEFT OUTER JOIN KOLVA_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = P.ID_EQUIPE_VENDA\n"),
                                  QStringLiteral("(P.ID_EQUIPE_VENDA IS NULL OR EV.ID_EQUIPE_VENDA IS NOT NULL)"));
  // The outer select derives states from the inner columns. SITUACAO_PEDIDO is 'E' for an order
  // without items or with a total under PEDIDO_MINIMO, so 80 against 100 gives 'E' and exactly 100
  // gives 'C'. CONDICAO_PEDIDO looks at invoices first: one invoice makes it FATURADO even when a
  // SEQUENCIAL_ROMANEIO is present, and that column decides between ABERTO and EXPEDIDO only when
  // there is none. NOTA_SAIDA here is a count, not an invoice number.
  Q_Pedido->SQL.SetText(QStringLiteral(
                            "SELECT X.*, DECODE(SIGN(X.QUANTIA_ITENS), 1, DECODE(SIGN(X.VALOR_TOTAL - X.PEDIDO_MINIMO), -1, 'E', 'C'), 'E') SITUACAO_PEDIDO,\n"
                            "       DECODE(SIGN(X.NOTA_SAIDA), 1, 'FATURADO', DECODE(X.SEQUENCIAL_ROMANEIO, NULL, 'ABERTO', 'EXPEDIDO')) CONDICAO_PEDIDO,\n"
                            "       SUM(X.VALOR_TOTAL) OVER () VALOR_TOTAL_GERAL, SUM(X.PESO) OVER () TOTAL_PESO, COUNT(*) OVER () TOTAL_PEDIDO\n"
                            "  FROM (\n") +
                        pedido + QStringLiteral(") X"));
  // The select joins many tables, so its rows cannot be written back directly. Changes are held in
  // the dataset, and UPD_Pedido supplies statements that touch PEDIDO alone.
  Q_Pedido->CachedUpdates = true;
  UPD_Pedido = Make<db::TUpdateSQL>();
  UPD_Pedido->Name = QStringLiteral("UPD_Pedido");
  // Discounts left blank are stored as 0 and a blank client order number as 'S/N'. Parameters are
  // matched to the dataset's fields by name, so a renamed column in the select has to be renamed
  // here too.
  UPD_Pedido->InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO,\n"
      "  CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, DATA_CHEGADA,\n"
      "  DESCONTO_PROMOCIONAL, DESCONTO_CONCEDIDO, DESCONTO_DUPLICATA, DESCONTO_ESPECIAL, PEDIDO_CLIENTE, OBSERVACAO,\n"
      "  OBSERVACAO_NOTA, USUARIO_DIGITACAO, FORMA_PEDIDO, ID_ESPECIE_COBRANCA, SITUACAO, MERCADO, ORDEM_CARREGAMENTO,\n"
      "  SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO, DATA_ENTREGA, ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA)\n"
      "VALUES (:SEQUENCIAL_PEDIDO, :NUMERO_PEDIDO, :CODIGO_EMPRESA, :DATA_EMISSAO, :SEQUENCIAL_CATEGORIA_PEDIDO,\n"
      "  :CODIGO_CLIENTE, :SEQUENCIAL_TABELA_PRECO, :SEQUENCIAL_CONDICAO_PAGAMENTO, :CODIGO_REPRESENTANTE, :DATA_CHEGADA,\n"
      "  NVL(:DESCONTO_PROMOCIONAL, 0), NVL(:DESCONTO_CONCEDIDO, 0), NVL(:DESCONTO_DUPLICATA, 0), NVL(:DESCONTO_ESPECIAL, 0),\n"
      "  NVL(:PEDIDO_CLIENTE, 'S/N'), :OBSERVACAO, :OBSERVACAO_NOTA, :USUARIO_DIGITACAO, :FORMA_PEDIDO, :ID_ESPECIE_COBRANCA,\n"
      "  :SITUACAO, :MERCADO, :ORDEM_CARREGAMENTO, :SEQUENCIAL_REGIAO_VENDA, :DATA_CANCELAMENTO, :DATA_ENTREGA,\n"
      "  :ID_SECAO_COMERCIAL, :ID_EQUIPE_VENDA)"));
  // The row is found by the OLD_ key and the key itself is not rewritten. NUMERO_PEDIDO,
  // CODIGO_EMPRESA, SITUACAO and ORDEM_CARREGAMENTO are not in the SET list, so editing them in
  // the dataset does not reach the table through this statement. A blank MERCADO becomes 'I' here.
  UPD_Pedido->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_VEN.PEDIDO SET DATA_EMISSAO = :DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO,\n"
      "  CODIGO_CLIENTE = :CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO,\n"
      "  SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE,\n"
      "  COMISSAO = NVL(:COMISSAO, 0), DATA_CHEGADA = :DATA_CHEGADA, SEQUENCIAL_COTA = :SEQUENCIAL_COTA,\n"
      "  SEQUENCIAL_REDESPACHO = :SEQUENCIAL_REDESPACHO, DESCONTO_PROMOCIONAL = NVL(:DESCONTO_PROMOCIONAL, 0),\n"
      "  DESCONTO_CONCEDIDO = NVL(:DESCONTO_CONCEDIDO, 0), DESCONTO_DUPLICATA = NVL(:DESCONTO_DUPLICATA, 0),\n"
      "  DESCONTO_ESPECIAL = NVL(:DESCONTO_ESPECIAL, 0), PEDIDO_CLIENTE = NVL(:PEDIDO_CLIENTE, 'S/N'),\n"
      "  PREFERENCIA_FATURAMENTO = :PREFERENCIA_FATURAMENTO, MERCADO = NVL(:MERCADO, 'I'), OBSERVACAO = :OBSERVACAO,\n"
      "  OBSERVACAO_NOTA = :OBSERVACAO_NOTA, VALOR_FRETE = :VALOR_FRETE, CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,\n"
      "  CODIGO_NATUREZA_REMESSA = :CODIGO_NATUREZA_REMESSA, USUARIO_DIGITACAO = :USUARIO_DIGITACAO,\n"
      "  FORMA_PEDIDO = :FORMA_PEDIDO, ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA,\n"
      "  SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO = :DATA_CANCELAMENTO,\n"
      "  DATA_ENTREGA = :DATA_ENTREGA, ID_SECAO_COMERCIAL = :ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA\n"
      " WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO"));
  UPD_Pedido->DeleteSQL.SetText(QStringLiteral("DELETE FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO"));
  UPD_Pedido->DataSet = Q_Pedido;
  Q_Pedido->UpdateObject = UPD_Pedido;
  // Events are routed to the methods through lambdas that hold this, so the dataset must not
  // outlive the form.
  Q_Pedido->AfterInsert = [this](db::TDataSet& d) { Q_PedidoAfterInsert(d); };
  Q_Pedido->BeforePost = [this](db::TDataSet& d) { Q_PedidoBeforePost(d); };
  Q_Pedido->AfterOpen = [this](db::TDataSet& d) { Q_PedidoAfterOpen(d); };
  DS_Pedido = Make<db::TDataSource>(Q_Pedido);
  DS_Pedido->Name = QStringLiteral("DS_Pedido");

  I_OcorrenciaPedido = Make<db::TQuery>();
  I_OcorrenciaPedido->Name = QStringLiteral("I_OcorrenciaPedido");
  // Both dates come from the database clock and both status columns start at 0. The caller binds
  // the new key, the order, the company and the user.
  I_OcorrenciaPedido->SQL.SetText(QStringLiteral(
      "BEGIN /* PRG #5123 */\n"
      "  INSERT INTO KOLVA_VEN.OCORRENCIA_PEDIDO (ID_OCORRENCIA_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, DATA_ULT_ALTERACAO,\n"
      "    STATUS_PEDIDO, USUARIO_ULT_ALT_PEDIDO, STATUS_FATURAMENTO, DATA_PEDIDO)\n"
      "  VALUES (:ID_OCORRENCIA_PEDIDO, :SEQUENCIAL_PEDIDO, :CODIGO_EMPRESA, SYSDATE, 0, :USUARIO_ULT_ALT_PEDIDO, 0, SYSDATE);\n"
      "END;"));

  // The parameters are declared by hand, so names, types and directions have to match the
  // procedure. B_GerarPedidoClick fills the five inputs by name and reads the new return's id from
  // the output once the procedure has run.
  StoredProc1.Name = QStringLiteral("StoredProc1");
  StoredProc1.StoredProcName = QStringLiteral("KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO");
  auto parametro = [&](const char* nome, db::TFieldType tipo, db::TParamType dir) {
    db::TParam p;
    p.Name = QString::fromLatin1(nome);
    p.DataType = tipo;
    p.ParamType = dir;
    StoredProc1.Params.push_back(p);
  };
  parametro("P_SEQUENCIAL_PEDIDO", db::TFieldType::ftFloat, db::TParamType::ptInput);
  parametro("P_SEQUENCIAL_NOTA_SAIDA", db::TFieldType::ftFloat, db::TParamType::ptInput);
  parametro("P_CODIGO_MOTIVO_DEVOLUCAO", db::TFieldType::ftFloat, db::TParamType::ptInput);
  parametro("P_TIPO_DEVOLUCAO", db::TFieldType::ftString, db::TParamType::ptInput);
  parametro("P_SEQUENCIAL_PEDIDO_ABATIMENTO", db::TFieldType::ftFloat, db::TParamType::ptInput);
  parametro("P_ID_DEVOLUCAO_PEDIDO", db::TFieldType::ftFloat, db::TParamType::ptOutput);

  // Leads from the returned order to the orders of the distributions that hold an item of it. Only
  // orders with both an outgoing invoice and a related title receivable come back, so an empty
  // result means the returned order's own invoice and titles are used.
  Q_PedidoAgrupado = Make<db::TQuery>();
  Q_PedidoAgrupado->SQL.SetText(QStringLiteral(
      "SELECT /* PRG #5123 */ D.SEQUENCIAL_PEDIDO, N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.VALOR_TOTAL\n"
      "  FROM KOLVA_VEN.DISTRIBUICAO_PEDIDO D, KOLVA_VEN.ITEM_DISTRIBUICAO_PEDIDO IP, KOLVA_MAT.NOTA_SAIDA N\n"
      " WHERE D.ID_DISTRIBUICAO_PEDIDO = IP.ID_DISTRIBUICAO_PEDIDO\n"
      "   AND N.SEQUENCIAL_PEDIDO = D.SEQUENCIAL_PEDIDO\n"
      "   AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
      "   AND EXISTS (SELECT 1 FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
      "                WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
      "                  AND R.SEQUENCIAL_PEDIDO = D.SEQUENCIAL_PEDIDO)"));
  // Read when a type 4 return leaves page 0: an OPERACAO_CATEGORIA of 'B' ends the wizard there
  // instead of leading on to an instruction and a new title.
  Q_Verifica_Categoria = Make<db::TQuery>();
  Q_Verifica_Categoria->SQL.SetText(QStringLiteral(
      "SELECT /* PRG #5123 */ P.SEQUENCIAL_PEDIDO, C.DESCRICAO DESCRICAO_CATEGORIA, C.OPERACAO OPERACAO_CATEGORIA\n"
      "  FROM KOLVA_VEN.PEDIDO P INNER JOIN KOLVA_VEN.CATEGORIA_PEDIDO C\n"
      "    ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
  // Serves two uses: Edit_PedidoAbatimentoExit runs it whole to check one order, and
  // b_pedido_abatimentoClick cuts off the last condition to list every candidate. That condition
  // has to stay last and keep its exact spelling and spaces. An order qualifies when client and
  // representative match and it has a title without a DATA_BAIXA.
  Q_ValidaPedido = Make<db::TQuery>();
  Q_ValidaPedido->SQL.SetText(QStringLiteral(
      "select /* PRG #5123 */ p.sequencial_pedido \"Pedido\", p.codigo_empresa \"Empresa\", p.sequencial_romaneio \"Romaneio\",\n"
      "       p.data_emissao \"Emissão\"\n"
      "  from kolva_ven.pedido p\n"
      " where p.codigo_cliente = :codigo_cliente\n"
      "   and p.codigo_representante = :codigo_representante\n"
      "   and exists (select 1 from kolva_fin.titulo_receber t, kolva_fin.relacionamento_titulo_receber r\n"
      "                where r.sequencial_titulo_receber = t.sequencial_titulo_receber\n"
      "                  and r.sequencial_pedido = p.sequencial_pedido\n"
      "                  and t.data_baixa is null)\n"
      "   and p.sequencial_pedido = :sequencial_pedido"));

  // The pages.
  Notebook1 = new ui::TPageControl(this, QStringLiteral("Notebook1"));
  // With the tabs hidden the clerk can change pages only through the buttons, which is what lets
  // AvancarClick and VoltarClick enforce the order of the steps.
  Notebook1->tabBar()->hide();
  Notebook1->setDocumentMode(true);
  Notebook1->SetBounds(0, 0, 498, 307);
  // The index is the page number used throughout the class, so entries cannot be reordered without
  // changing every transition. Page 11 has no text because its radio group stands alone.
  const std::array<QStringList, kPaginas> textos = {
      QStringList{QStringLiteral("Clique no Botão Atualiza Pedido Devolvido para atualizar"),
                  QStringLiteral("os Valores de Desconto e quantidade devolvida no "), QStringLiteral("Pedido que está sendo devolvido."),
                  QStringLiteral("Clique em Avançar  para continuar, e Cancelar para encerrar.")},
      QStringList{QStringLiteral("Clique no Botão Instrução para realizar o a Concessão de "), QStringLiteral("Abatimento.")},
      QStringList{QStringLiteral("Clique no Botão Instrução para realizar o a Devolução "), QStringLiteral("Integral.")},
      QStringList{QStringLiteral("Clique no Botão Baixa Título para efetuar a Baixa do(s) "), QStringLiteral("Título(s).")},
      QStringList{QStringLiteral("Clique no Botão Gerar Pedido para Gerar um Novo Pedido"), QStringLiteral("para os produtos devolvidos.")},
      QStringList{QStringLiteral("Clique no Botão Instrução para realizar a Instrução desejada.")},
      QStringList{QStringLiteral("Informe o motivo da Devolução:")},
      QStringList{QStringLiteral("Clique no botão abaixo para lançar o Título a Receber:")},
      QStringList{QStringLiteral("Se desejar tranportar os Produtos Expedidos do Pedido"),
                  QStringLiteral("Devolvido para o Pedido a ser Refaturado, clique no"), QStringLiteral("botão abaixo.")},
      QStringList{QStringLiteral("Clique no Botão Instrução para realizar a Concessão de "),
                  QStringLiteral("Abatimento, ou no Botão Titulo Pagar para fazer um "), QStringLiteral("lançamento no valor do desconto.")},
      QStringList{QStringLiteral("Informe o Pedido de Venda para Abatimento:")},
      QStringList{}};
  for (int p = 0; p < kPaginas; ++p) {
    ui::TTabSheet* pg = new ui::TTabSheet(Notebook1, QStringLiteral("Pagina%1").arg(p));
    Pagina[p] = pg;
    auto* faixa = new ui::TPanel(pg, QStringLiteral("Faixa%1").arg(p));   // the picture strip
    faixa->SetBounds(0, 0, 153, 260);
    // Lines start at 16 and go down by 18, so page 0, the longest with four lines, has them at 16,
    // 34, 52 and 70 and ends at 86, clear of the step button at 120.
    int y = 16;
    for (int l = 0; l < textos[p].size(); ++l, y += 18) {
      auto* rotulo = new ui::TLabel(pg, QStringLiteral("Label%1_%2").arg(p).arg(l), textos[p][l]);
      rotulo->setStyleSheet(QStringLiteral("font-weight: bold"));
      rotulo->SetBounds(164, y, 330, 16);
    }
    Cancelar[p] = new ui::TSpeedButton(pg, QStringLiteral("B_Cancelar%1").arg(p), QStringLiteral("&Cancelar"));
    Cancelar[p]->SetBounds(164, 272, 100, 26);
    // The page number is captured by value. The loop variable is gone by the time a button is
    // pressed, so a reference to it would dangle.
    Cancelar[p]->OnClick = [this, p](ui::TObject*) { CancelarClick(p); };
    // The reason page is where the return starts and has nothing before it. No Voltar[6] is
    // created, so code that walks the Back buttons must leave index 6 out.
    if (p != 6) {
      Voltar[p] = new ui::TSpeedButton(pg, QStringLiteral("B_Voltar%1").arg(p), QStringLiteral("< &Voltar"));
      Voltar[p]->SetBounds(276, 272, 100, 26);
      Voltar[p]->OnClick = [this, p](ui::TObject*) { VoltarClick(p); };
    }
    // These are only the starting captions. AvancarClick and FormShow set those of pages 1 and 5
    // again when they show them, because the return type decides whether the wizard ends there.
    const bool conclui = p == 1 || p == 3 || p == 5 || p == 7 || p == 9;
    Avancar[p] = new ui::TSpeedButton(pg, QStringLiteral("B_Avancar%1").arg(p),
                                      conclui ? kConcluir : (p == 6 ? QStringLiteral("&Avançar>") : kAvancar));
    Avancar[p]->SetBounds(386, 272, 100, 26);
    Avancar[p]->OnClick = [this, p](ui::TObject*) { AvancarClick(p); };
  }
  auto botao = [](ui::TTabSheet* pg, const QString& nome, const QString& texto, int y, int largura = 220) {
    auto* b = new ui::TSpeedButton(pg, nome, texto);
    b->SetBounds(200, y, largura, 30);
    return b;
  };
  B_GerarPedido = botao(Pagina[0], QStringLiteral("B_GerarPedido"), QStringLiteral("&Atualiza Pedido Devolvido"), 120);
  B_GerarPedido->OnClick = [this](ui::TObject* s) { B_GerarPedidoClick(s); };
  B_Instrucao = botao(Pagina[1], QStringLiteral("B_Instrucao"), QStringLiteral("&Instrução"), 120);
  B_Instrucao->OnClick = [this](ui::TObject* s) { B_InstrucaoClick(s); };
  SpeedButton6 = botao(Pagina[2], QStringLiteral("SpeedButton6"), QStringLiteral("&Instrução"), 120);
  SpeedButton6->OnClick = [this](ui::TObject* s) { SpeedButton6Click(s); };
  B_BaixaTitulo = botao(Pagina[3], QStringLiteral("B_BaixaTitulo"), QStringLiteral("&Baixa Título"), 120);
  B_BaixaTitulo->OnClick = [this](ui::TObject* s) { B_BaixaTituloClick(s); };
  b_Pedido = botao(Pagina[4], QStringLiteral("b_Pedido"), QStringLiteral("&Gerar Pedido"), 120);
  b_Pedido->OnClick = [this](ui::TObject* s) { b_PedidoClick(s); };
  // Pages 1, 5 and 9 share one instruction handler. It recognises page 9 by comparing Sender with
  // B_Instrucao9, so the sender has to be passed through unchanged.
  B_Instrucao5 = botao(Pagina[5], QStringLiteral("B_Instrucao5"), QStringLiteral("&Instrução"), 120);
  B_Instrucao5->OnClick = [this](ui::TObject* s) { B_InstrucaoClick(s); };
  b_TituloReceber = botao(Pagina[7], QStringLiteral("b_TituloReceber"), QStringLiteral("&Título a Receber"), 120);
  b_TituloReceber->OnClick = [this](ui::TObject* s) { b_TituloReceberClick(s); };
  b_ExpProdutos = botao(Pagina[8], QStringLiteral("b_ExpProdutos"), QStringLiteral("Exportação dos Produtos Expedidos"), 110, 260);
  b_ExpProdutos->OnClick = [this](ui::TObject* s) { b_ExpProdutosClick(s); };
  b_ExpManual = botao(Pagina[8], QStringLiteral("b_ExpManual"), QStringLiteral("Exportação dos Produtos - Manual"), 150, 260);
  b_ExpManual->OnClick = [this](ui::TObject* s) { b_ExpManualClick(s); };
  B_Instrucao9 = botao(Pagina[9], QStringLiteral("B_Instrucao9"), QStringLiteral("&Instrução"), 120, 140);
  B_Instrucao9->OnClick = [this](ui::TObject* s) { B_InstrucaoClick(s); };
  b_TituloPagar = botao(Pagina[9], QStringLiteral("b_TituloPagar"), QStringLiteral("&Título Pagar"), 160, 140);
  // The argument tells TituloPagar which page's buttons to set afterwards. Pages 0 and 11 reach
  // the same method through their Avançar button.
  b_TituloPagar->OnClick = [this](ui::TObject*) { TituloPagar(9); };

  auto* lm = new ui::TLabel(Pagina[6], QStringLiteral("Label_Motivo"), QStringLiteral("Motivo"));
  lm->SetBounds(164, 56, 60, 16);
  Edit_Motivo = new ui::TEdit(Pagina[6], QStringLiteral("Edit_Motivo"));
  Edit_Motivo->SetBounds(164, 74, 70, 24);
  b_motivo = new ui::TSpeedButton(Pagina[6], QStringLiteral("b_motivo"), QStringLiteral("..."));
  b_motivo->SetBounds(236, 74, 24, 24);
  Edit_Motivo->SetLookupButton(b_motivo);
  Lb_Motivo = new ui::TLabel(Pagina[6], QStringLiteral("Lb_Motivo"), QString());
  Lb_Motivo->SetBounds(164, 102, 320, 16);
  b_cadastro_motivo = botao(Pagina[6], QStringLiteral("b_cadastro_motivo"), QStringLiteral("Cadastro de Motivos"), 130, 180);
  Edit_Motivo->OnExit = [this](ui::TObject* s) { Edit_MotivoExit(s); };
  Edit_Motivo->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState) {
    // The key is used up here, so the field's look-up button does not open the list a second time.
    if (k == ui::VK_F3) {
      k = 0;
      b_motivoClick(s);
    } else if (k == ui::VK_RETURN) {
      // Enter checks the reason without moving the focus. The check is the same one that leaving
      // the field runs.
      Edit_MotivoExit(s);
    } else if (k == ui::VK_TAB || k == Qt::Key_Backtab) {
      // Nothing else on the page takes the focus: Tab leaves the field all the same, so that its
      // check runs (and gives the focus back when the reason is missing).
      k = 0;
      SetActiveControl(nullptr);
    }
  };
  b_motivo->OnClick = [this](ui::TObject* s) { b_motivoClick(s); };
  b_cadastro_motivo->OnClick = [this](ui::TObject* s) { b_cadastro_motivoClick(s); };

  auto* lp = new ui::TLabel(Pagina[10], QStringLiteral("Label_Pedido"), QStringLiteral("Pedido"));
  lp->SetBounds(164, 56, 60, 16);
  Edit_PedidoAbatimento = new ui::TEdit(Pagina[10], QStringLiteral("Edit_PedidoAbatimento"));
  Edit_PedidoAbatimento->SetBounds(164, 74, 90, 24);
  // The order number cannot be typed: it comes from the look-up, which lists only orders that meet
  // the conditions of Q_ValidaPedido.
  Edit_PedidoAbatimento->SetReadOnly(true);
  b_pedido_abatimento = new ui::TSpeedButton(Pagina[10], QStringLiteral("b_pedido_abatimento"), QStringLiteral("..."));
  b_pedido_abatimento->SetBounds(256, 74, 24, 24);
  Edit_PedidoAbatimento->SetLookupButton(b_pedido_abatimento);
  Edit_PedidoAbatimento->OnExit = [this](ui::TObject* s) { Edit_PedidoAbatimentoExit(s); };
  Edit_PedidoAbatimento->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState) {
    if (k == ui::VK_F3) {
      k = 0;
      b_pedido_abatimentoClick(s);
    }
  };
  b_pedido_abatimento->OnClick = [this](ui::TObject* s) { b_pedido_abatimentoClick(s); };

  RadioGroup1 = new ui::TRadioGroup(Pagina[11], QStringLiteral("RadioGroup1"), QString());
  // The order matters: AvancarClick takes index 0 as the instruction and any other choice as the
  // title payable.
  RadioGroup1->SetItems({QStringLiteral("Instrução"), QStringLiteral("Título a Pagar")});
  RadioGroup1->SetItemIndex(0);
  RadioGroup1->SetBounds(200, 60, 200, 80);
  // The window as large as its largest page needs (its texts in bold in the interface's font).
  QSize precisa(498, 307);
  // Each page can only enlarge the size. A page that needs 520 by 290 asks for 528 by 298 with the
  // margin, and the result is 528 by 307 because the starting height is larger.
  for (ui::TTabSheet* pg : Pagina) precisa = precisa.expandedTo(pg->minimumSizeHint() + QSize(8, 8));
  resize(precisa);
  Notebook1->SetBounds(0, 0, precisa.width(), precisa.height());
  Notebook1->SetActivePageIndex(6);
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(Notebook1);
}

TF_DevolucaoMercadoriaAssistente::~TF_DevolucaoMercadoriaAssistente() {
  // Called while this object is still whole. Once the base destructor runs, virtual calls no
  // longer reach the overrides of this class.
  BeforeDestruction();
  // Cleared only when it still points here, so destroying an older wizard does not wipe out the
  // pointer to a newer one.
  if (F_DevolucaoMercadoriaAssistente == this) F_DevolucaoMercadoriaAssistente = nullptr;
}

TDevolucaoMercadoriaHost* TF_DevolucaoMercadoriaAssistente::Host() const {
  // The wizard's own host comes before the global one. Throwing when both are missing means
  // callers get a pointer they can use without a test.
  TDevolucaoMercadoriaHost* h = host ? host : F_DevolucaoMercadoriaHost;
  if (!h) throw rtl::Exception(QStringLiteral("A janela de devolução não está aberta."));
  return h;
}

// Type and extent are asked of the host each time and not copied, so the wizard cannot disagree
// with the return window about them.
int TF_DevolucaoMercadoriaAssistente::Tipo() const { return Host()->TipoDevolucao(); }
int TF_DevolucaoMercadoriaAssistente::Extensao() const { return Host()->Extensao(); }

void TF_DevolucaoMercadoriaAssistente::MostraPagina(int i) { Notebook1->SetActivePageIndex(i); }

// ---- Show, pages, finish and cancel ----

void TF_DevolucaoMercadoriaAssistente::FormShow(ui::TObject*) {
  // Clears what an earlier run may have left. An old rebate order would otherwise be sent to the
  // procedure with the next return.
  atualiza_item = false;
  sequencial_pedido_abatimento = 0;
  // Type 2 skips reason and registration and consists of the instruction page alone, with no way
  // back and Concluir off until B_InstrucaoClick has run. The other types start at the reason,
  // where Edit_MotivoExit turns Avançar on once the code is found in the register.
  if (Tipo() == 2) {
    MostraPagina(5);
    Voltar[5]->SetEnabled(false);
    Avancar[5]->SetCaption(kConcluir);
    Avancar[5]->SetEnabled(false);
  } else {
    MostraPagina(6);
    Avancar[6]->SetEnabled(false);
  }
  Voltar[0]->SetEnabled(false);
  Host()->assistente_ativo = 1;
}

void TF_DevolucaoMercadoriaAssistente::Conclui() {
  // Set before closing, so that whatever reacts to the close already finds the return marked as
  // concluded. CancelarClick leaves the same flag false.
  Host()->concluido = true;
  Close();
}

void TF_DevolucaoMercadoriaAssistente::AvancarClick(int p) {
  // Type, extent and the page being left choose the next page. Some routes: type 0 with extent 1
  // goes 6, 0, 2, 3; type 1 with extent 0 goes 6, 0, 4, 8, 11; type 8 goes 6, 10, 0, 5. A page
  // shown with Avançar off gets it back from the handler of its own step, so a new page of this
  // kind needs a handler that turns it on.
  const int tipo = Tipo();
  const int extensao = Extensao();
  switch (p) {
    case 0: {
      // Rule A. An integral return (type 0 with extent 1) goes on to the integral instruction and
      // the write-off of the order's titles (pages 2 and 3).
      if (tipo == 0 && extensao == 1) {
        MostraPagina(2);
        Voltar[2]->SetEnabled(true);
        Avancar[2]->SetEnabled(false);
      } else if (tipo == 0 || tipo == 3) {
        MostraPagina(1);
        Voltar[1]->SetEnabled(true);
        Avancar[1]->SetCaption(kConcluir);
        Avancar[1]->SetEnabled(false);
      } else if (tipo == 1) {
        MostraPagina(4);
        Voltar[4]->SetEnabled(true);
        Avancar[4]->SetCaption(kAvancar);
        Avancar[4]->SetEnabled(false);
      } else if (tipo == 6) {
        MostraPagina(9);
        // Either button will do on this page. Pressing one turns the other off, so both are turned
        // on again each time the page is entered from here.
        B_Instrucao9->SetEnabled(true);
        b_TituloPagar->SetEnabled(true);
      } else if (tipo == 4) {
        Q_Verifica_Categoria->Close();
        // The category decides whether there is anything left to do: operation 'B' ends the return
        // at once. An order without a category row does not match and goes on to the instruction.
        Q_Verifica_Categoria->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(Host()->sequencial_pedido);
        Q_Verifica_Categoria->Open();
        if (!Q_Verifica_Categoria->IsEmpty() &&
            Q_Verifica_Categoria->FieldByName(QStringLiteral("OPERACAO_CATEGORIA")).AsString() == QStringLiteral("B")) {
          Conclui();
          return;
        }
        MostraPagina(1);
        Voltar[1]->SetEnabled(true);
        // For type 4 the caption must not be kConcluir, since the handler of page 1 reads it to
        // move on to the title receivable on page 7.
        Avancar[1]->SetCaption(kAvancar);
        Avancar[1]->SetEnabled(false);
      } else if (tipo == 7) {
        // Type 7 uses this button twice. The first press runs TituloPagar, which stays on the page
        // and changes the caption to kConcluir once a title is stored; the next press then
        // finishes. Without a stored title another press tries again.
        if (Avancar[0]->Caption() == kConcluir) {
          Conclui();
          return;
        }
        TituloPagar(0);
      }
      if (tipo == 8) {
        MostraPagina(5);
        Voltar[5]->SetEnabled(true);
        Avancar[5]->SetCaption(kConcluir);
        Avancar[5]->SetEnabled(false);
      }
      break;
    }
    case 1:
      // The caption was set by whoever showed the page: types 0, 1 and 3 end here, type 4 goes on
      // to page 7.
      if (Avancar[1]->Caption() == kConcluir) {
        Conclui();
      } else {
        MostraPagina(7);
        Avancar[7]->SetEnabled(false);
      }
      break;
    case 2:
      MostraPagina(3);
      Voltar[3]->SetEnabled(true);
      Avancar[3]->SetEnabled(false);
      break;
    case 3:
    case 7:
    case 9:
      Conclui();
      break;
    case 4:
      MostraPagina(8);
      // Visibility is worked out at the moment page 8 is entered, so a changed CALCULO_FATURAMENTO
      // setting counts the next time the clerk gets here.
      b_ExpManual->SetVisible(ConfigKolva(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QStringLiteral("METODO_E"));
      break;
    case 5:
      if (Avancar[5]->Caption() == kConcluir) {
        Conclui();
      } else {
        MostraPagina(4);
        Voltar[4]->SetEnabled(true);
        Avancar[4]->SetEnabled(false);
      }
      break;
    case 6:
      if (tipo == 0 || tipo == 1 || tipo == 3 || tipo == 4 || tipo == 6 || tipo == 7) {
        MostraPagina(0);
        Voltar[0]->SetEnabled(true);
        // Avançar on page 0 stays off until B_GerarPedidoClick has registered the return, because
        // the later steps need the id it stores in the host.
        Avancar[0]->SetEnabled(false);
      } else if (tipo == 8) {
        // Type 8 has to name the order that receives the rebate before it is registered, since
        // B_GerarPedidoClick passes that number to the procedure.
        MostraPagina(10);
        Avancar[10]->SetEnabled(false);
        Voltar[10]->SetEnabled(true);
        Cancelar[10]->SetEnabled(true);
      }
      break;
    case 8:
      // An integral re-invoicing writes the returned order's titles off (pages 2 and 3); a partial
      // one chooses between the rebate instruction and a title payable (page 11).
      if (tipo == 1 && extensao == 0) {
        MostraPagina(11);
        for (ui::TSpeedButton* b : {Cancelar[11], Voltar[11], Avancar[11]}) b->SetEnabled(true);
      } else if ((tipo == 0 || tipo == 1) && extensao == 1) {
        MostraPagina(2);
        Voltar[2]->SetEnabled(true);
        Avancar[2]->SetEnabled(false);
      } else if (tipo == 7) {
        MostraPagina(1);
        Avancar[1]->SetCaption(kConcluir);
        Avancar[1]->SetEnabled(false);
      }
      break;
    case 10:
      MostraPagina(0);
      Voltar[0]->SetEnabled(true);
      Avancar[0]->SetEnabled(false);
      break;
    case 11:
      // Rule C.
      if (Avancar[11]->Caption() == kConcluir) {
        Conclui();
        Host()->assistente_ativo = 0;
      } else if (tipo == 1 && RadioGroup1->ItemIndex() == 0) {
        MostraPagina(1);
        Voltar[1]->SetEnabled(true);
        Avancar[1]->SetCaption(kConcluir);
        Avancar[1]->SetEnabled(false);
      } else if (tipo == 1) {
        TituloPagar(11);
      }
      break;
    default:
      break;
  }
}

void TF_DevolucaoMercadoriaAssistente::VoltarClick(int p) {
  // Going back mostly just shows the page and leaves its buttons as the last step set them. Steps
  // already run are not undone by it.
  const int tipo = Tipo();
  const int extensao = Extensao();
  switch (p) {
    case 0:
    case 10:
      MostraPagina(6);
      break;
    case 1:
    case 5:
    case 9:
      // Rule B.
      if (tipo == 1) MostraPagina(11);
      else if (tipo == 0 || tipo == 3 || tipo == 4 || tipo == 6 || tipo == 7 || tipo == 8) MostraPagina(0);
      break;
    case 2:
      if (tipo == 1 && extensao == 1) MostraPagina(4);
      else if (tipo == 0 && extensao == 1) MostraPagina(0);
      break;
    case 3:
      MostraPagina(2);
      break;
    case 4:
      if (tipo == 1) MostraPagina(0);
      break;
    case 7:
      // Avançar is turned off again on page 1, so the instruction window has to be opened once
      // more before the clerk can return to page 7.
      MostraPagina(1);
      Voltar[1]->SetEnabled(true);
      Avancar[1]->SetEnabled(false);
      break;
    case 8:
      // The new order was already dealt with on page 4, so the page comes back in the state
      // b_PedidoClick left it in: forward is open and going further back is not.
      MostraPagina(4);
      Voltar[4]->SetEnabled(false);
      Avancar[4]->SetEnabled(true);
      break;
    case 11:
      MostraPagina(8);
      break;
    default:
      break;
  }
}

void TF_DevolucaoMercadoriaAssistente::CancelarClick(int p) {
  // Every page but the reason page asks first. Answering No leaves the wizard and the returned
  // items as they are.
  if (p != 6 && ui::MessageDlg(QStringLiteral("Todo processo já realizado será desfeito! Deseja Continuar o Cancelamento? "),
                               ui::mtWarning, ui::mbYesNo) != ui::mrYes)
    return;
  TDevolucaoMercadoriaHost* h = Host();
  db::TQuery* itens = h->WorkItemPedido();
  // Each press takes one returned item out; a press that takes none ends the loop.
  while (itens && itens->Active() && !itens->IsEmpty()) {
    // The count before the press is what stops the loop when RemoveItem takes nothing out, for
    // instance when the host refuses. Without that comparison the loop would never end.
    const int antes = itens->RecordCount();
    h->RemoveItem();
    if (!itens->Active() || itens->RecordCount() >= antes) break;
    itens->Next();
  }
  h->concluido = false;
  Close();
}

// ---- Reason (page 6) ----

void TF_DevolucaoMercadoriaAssistente::Edit_MotivoExit(ui::TObject*) {
  bool ok = false;
  // Blank text, letters, 0 and a code missing from the register all end in the same refusal below.
  // Besides leaving the field, Enter and the look-up run this check too.
  const double codigo = Edit_Motivo->Text().trimmed().toDouble(&ok);
  rtl::Variant descricao;
  if (ok && codigo != 0)
    descricao = BuscaValor(QStringLiteral("KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), QString(), rtl::Variant(codigo));
  // Only a reason of the register leads on.
  if (ok && codigo != 0 && !descricao.isNull()) {
    Lb_Motivo->SetCaption(descricao.toString());
    Avancar[6]->SetEnabled(true);
    return;
  }
  Lb_Motivo->SetCaption(QString());
  Avancar[6]->SetEnabled(false);
  ui::MessageDlg(QStringLiteral("É necessário informar o motivo da Devolução! "), ui::mtInformation, ui::mbOK);
  // The field may be hidden or disabled when this runs, and focus can only be given to a control
  // able to take it.
  if (Edit_Motivo->CanFocus()) Edit_Motivo->SetFocus();
}

void TF_DevolucaoMercadoriaAssistente::b_motivoClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  rtl::Variant r;
  F_PesquisaGlobal2->Open(QStringLiteral("select /* PRG #5123 */ codigo_motivo_devolucao_venda \"Código\", descricao \"Descrição\" "
                                         "from kolva_ven.motivo_devolucao_venda"),
                          1, r, pgWordSearch, 1, 2);
  // A null result means nothing was chosen, and the reason already in the field stays.
  if (r.isNull()) return;
  Edit_Motivo->SetText(r.toString());
  // Setting the text does not leave the field, so the check is called by hand. Without it the
  // description would stay blank and Avançar off.
  Edit_MotivoExit(Edit_Motivo);
}

void TF_DevolucaoMercadoriaAssistente::b_cadastro_motivoClick(ui::TObject*) {
  TF_MotivoDevolucao* w = ui::Create<TF_MotivoDevolucao>(this);
  // The window belongs to this step alone. The guard frees it after ShowModal returns or throws.
  Libera<TF_MotivoDevolucao> libera{w};
  w->ShowModal();
}

// ---- Order for the rebate (page 10) ----

void TF_DevolucaoMercadoriaAssistente::b_pedido_abatimentoClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  // The representative comes from the returned order itself. An order that is not found gives 0,
  // which then matches only orders whose representative is 0.
  const double representante = Numero(BuscaValor(QStringLiteral("kolva_ven.pedido"), QStringLiteral("codigo_representante"),
                                                 QStringLiteral("sequencial_pedido"), QString(),
                                                 rtl::Variant(Host()->sequencial_pedido)));
  QString sql = Q_ValidaPedido->SQL.Text();
  // Keeps the text up to the single-order condition, so the list shows every order of the client
  // and representative with an open title. If the condition were spelled differently in
  // Q_ValidaPedido, indexOf would give -1, left would keep the whole text and the
  // :sequencial_pedido mark would remain in it.
  sql = sql.left(sql.indexOf(QStringLiteral("   and p.sequencial_pedido = :sequencial_pedido")));
  // Both codes are numbers of the program's own, written as numbers.
  sql.replace(QStringLiteral(":codigo_cliente"), rtl::FloatToStr(Host()->codigo_cliente).replace(QLatin1Char(','), QLatin1Char('.')));
  sql.replace(QStringLiteral(":codigo_representante"), rtl::FloatToStr(representante).replace(QLatin1Char(','), QLatin1Char('.')));
  rtl::Variant r;
  F_PesquisaGlobal2->Open(sql, 1, r, pgWordSearch, 1, 1);
  if (r.isNull()) return;
  Edit_PedidoAbatimento->SetText(r.toString());
  Edit_PedidoAbatimentoExit(Edit_PedidoAbatimento);
}

void TF_DevolucaoMercadoriaAssistente::Edit_PedidoAbatimentoExit(ui::TObject*) {
  bool ok = false;
  const double informado = Edit_PedidoAbatimento->Text().trimmed().toDouble(&ok);
  // An empty field or a number that is not positive is passed over without a message, and neither
  // the accepted order nor Avançar changes.
  if (!ok || informado <= 0) return;
  const double representante = Numero(BuscaValor(QStringLiteral("kolva_ven.pedido"), QStringLiteral("codigo_representante"),
                                                 QStringLiteral("sequencial_pedido"), QString(),
                                                 rtl::Variant(Host()->sequencial_pedido)));
  Q_ValidaPedido->Close();
  Q_ValidaPedido->ParamByName(QStringLiteral("codigo_cliente")).SetAsFloat(Host()->codigo_cliente);
  Q_ValidaPedido->ParamByName(QStringLiteral("codigo_representante")).SetAsFloat(representante);
  Q_ValidaPedido->ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(informado);
  Q_ValidaPedido->Open();
  // A row means the order belongs to the same client and representative and still has an open
  // title. Its number is kept for the registration, and B_InstrucaoClick later opens this order's
  // titles when the return code is 'O'.
  if (!Q_ValidaPedido->IsEmpty()) {
    sequencial_pedido_abatimento = informado;
    Avancar[10]->SetEnabled(true);
  } else {
    Avancar[10]->SetEnabled(false);
  }
}

// ---- Codes ----

QString TF_DevolucaoMercadoriaAssistente::TipoDevolucaoCodigo(int tipo, bool quebraPeso) {
  // The weight-break flag wins over the type: type 1 gives 'R' without it and 'Q' with it. Types
  // without a case of their own, such as 0, 6 and 7, give 'D'. The code goes to the database
  // procedures, and B_InstrucaoClick tests it for 'O'.
  if (quebraPeso) return QStringLiteral("Q");
  switch (tipo) {
    case 1: return QStringLiteral("R");
    case 3:
    case 4: return QStringLiteral("B");
    case 8: return QStringLiteral("O");
    default: return QStringLiteral("D");
  }
}

QString TF_DevolucaoMercadoriaAssistente::ColunaInstrucao(int tipo, int extensao, bool quebraPeso) {
  // The order of the tests matters. Type 0 with extent 1 would match the integral column below,
  // but with the weight-break flag it has to stop here. For type 1 the flag makes no difference
  // and the extent decides. An empty result, as for type 7, means that no instruction is proposed.
  if ((tipo == 0 && quebraPeso) || tipo == 6) return QStringLiteral("CLASSIFICACAO_SEM_ENVIO");
  if ((tipo == 0 || tipo == 1) && extensao == 0) return QStringLiteral("CODIGO_INSTRUCAO_PARCIAL");
  if ((tipo == 0 || tipo == 1) && extensao == 1) return QStringLiteral("CODIGO_INSTRUCAO_INTEGRAL");
  if (tipo == 3 || tipo == 4) return QStringLiteral("CODIGO_BONIFICACAO");
  if (tipo == 8) return QStringLiteral("DEVOLUCAO_OUTRA_VENDA_S_ENVIO");
  return QString();
}

QString TF_DevolucaoMercadoriaAssistente::ColunaInstrucaoIntegral(int tipo, int extensao) {
  // Unlike ColunaInstrucao this takes no account of the weight break and covers types 0 and 1
  // alone. The other types get an empty name and SpeedButton6Click leaves the proposal untouched.
  if ((tipo == 0 || tipo == 1) && extensao == 0) return QStringLiteral("CODIGO_INSTRUCAO_PARCIAL");
  if ((tipo == 0 || tipo == 1) && extensao == 1) return QStringLiteral("CODIGO_INSTRUCAO_INTEGRAL");
  return QString();
}

// ---- Steps ----

void TF_DevolucaoMercadoriaAssistente::Transacao(const std::function<void()>& passo) {
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  // When a transaction is already running the step simply joins it, and whoever started it decides
  // on commit or rollback. Without that test a nested step would commit its caller's half-done
  // work.
  if (!base || base->InTransaction()) {
    passo();
    return;
  }
  base->StartTransaction();
  try {
    passo();
  } catch (...) {
    // The step may have ended the transaction before it threw, so the state is asked again before
    // the rollback. The exception goes on to the caller, whose guards and handlers set the page
    // buttons.
    if (base->InTransaction()) base->Rollback();
    throw;
  }
  // A window of the step may have ended the transaction itself (the box transfer commits its press).
  if (base->InTransaction()) base->Commit();
}

double TF_DevolucaoMercadoriaAssistente::PedidoAgrupado() {
  // Returns the order of the first row, or 0 when there is none, and leaves the query open on that
  // row. B_GerarPedidoClick ignores the result and reads the invoice from the open query, so the
  // query must not be closed here.
  Q_PedidoAgrupado->Close();
  Q_PedidoAgrupado->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(Host()->sequencial_pedido);
  Q_PedidoAgrupado->Open();
  return Q_PedidoAgrupado->IsEmpty() ? 0.0 : Numero(Q_PedidoAgrupado->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")));
}

void TF_DevolucaoMercadoriaAssistente::B_GerarPedidoClick(ui::TObject*) {
  TDevolucaoMercadoriaHost* h = Host();
  if (ui::MessageDlg(QStringLiteral("Confirma atualização do pedido? "), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
    try {
      // The procedure and every item update are one transaction: a failure registers nothing.
      Transacao([&] {
        bool ok = false;
        // The reason is looked up again at the moment of writing, since it goes into both the
        // return and every item. The exception thrown here undoes the step like any other failure.
        const double motivo = Edit_Motivo->Text().trimmed().toDouble(&ok);
        if (!ok || motivo == 0 ||
            BuscaValor(QStringLiteral("KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA"), QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"),
                       QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), QString(), rtl::Variant(motivo))
                .isNull())
          throw rtl::Exception(QStringLiteral("É necessário informar o motivo da Devolução! "));
        // Kept in a member because B_InstrucaoClick needs the same code later to choose whose
        // titles to open.
        tipo_devolucao = TipoDevolucaoCodigo(Tipo(), h->QuebraPeso());
        double nota = h->sequencial_nota_saida;
        if (h->pedido_agrupado == 1) {
          PedidoAgrupado();
          // The invoice of the grouped order replaces the host's only when one was found.
          // Otherwise the returned order's own invoice stays.
          if (!Q_PedidoAgrupado->IsEmpty()) nota = Numero(Q_PedidoAgrupado->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")));
        }
        StoredProc1.ParamByName(QStringLiteral("P_SEQUENCIAL_PEDIDO")).SetAsFloat(h->sequencial_pedido);
        StoredProc1.ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA_SAIDA")).SetAsFloat(nota);
        StoredProc1.ParamByName(QStringLiteral("P_CODIGO_MOTIVO_DEVOLUCAO")).SetAsFloat(motivo);
        StoredProc1.ParamByName(QStringLiteral("P_TIPO_DEVOLUCAO")).SetAsString(tipo_devolucao);
        if (sequencial_pedido_abatimento != 0)
          StoredProc1.ParamByName(QStringLiteral("P_SEQUENCIAL_PEDIDO_ABATIMENTO")).SetAsFloat(sequencial_pedido_abatimento);
        else
          StoredProc1.ParamByName(QStringLiteral("P_SEQUENCIAL_PEDIDO_ABATIMENTO")).Clear();
        StoredProc1.ExecProc();
        // The output has a value only after ExecProc. Every item below is registered under this
        // id, so the procedure has to run before the loop.
        const double id = Numero(StoredProc1.ParamByName(QStringLiteral("P_ID_DEVOLUCAO_PEDIDO")).Value);
        db::TQuery bloco;
        bloco.SQL.SetText(QStringLiteral(
            " begin /* PRG #5123 */ \n"
            "   kolva_ven.pkg_devolucao_pedido.atualiza_pedido(:id_devolucao_pedido, :sequencial_pedido, :codigo_motivo_devolucao,\n"
            "     :sequencial_produto, :tipo_devolucao, :desconto, :quantidade_devolvida, :sequencial_pedido_abatimento);\n"
            " end; "));
        db::TQuery* itens = h->WorkItemPedido();
        // Walks the host's own working dataset, so its current row has moved to the end
        // afterwards. Each item makes one call, with null discounts and quantities sent as 0.
        for (itens->First(); !itens->Eof(); itens->Next()) {
          bloco.ParamByName(QStringLiteral("id_devolucao_pedido")).SetAsFloat(id);
          bloco.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(h->sequencial_pedido);
          bloco.ParamByName(QStringLiteral("codigo_motivo_devolucao")).SetAsFloat(motivo);
          bloco.ParamByName(QStringLiteral("sequencial_produto")).SetAsFloat(Numero(itens->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))));
          bloco.ParamByName(QStringLiteral("tipo_devolucao")).SetAsString(tipo_devolucao);
          bloco.ParamByName(QStringLiteral("desconto")).SetAsFloat(Numero(itens->FieldByName(QStringLiteral("DESCONTO"))));
          bloco.ParamByName(QStringLiteral("quantidade_devolvida")).SetAsFloat(Numero(itens->FieldByName(QStringLiteral("QUANTIDADE"))));
          db::TParam& abat = bloco.ParamByName(QStringLiteral("sequencial_pedido_abatimento"));
          if (sequencial_pedido_abatimento != 0) {
            abat.SetAsFloat(sequencial_pedido_abatimento);
          } else {
            abat.Clear();
            // A cleared parameter gets no type from a value, so the numeric type is given by hand
            // and the null is bound as a number.
            abat.DataType = db::TFieldType::ftFloat;
          }
          bloco.ExecSQL();
        }
        // Passed to the host after the last item went through. DadosDaDevolucao and TituloPagar
        // read it from there to tie instructions and titles to this return.
        h->id_devolucao_pedido = id;
      });
      ui::MessageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, ui::mbOK);
      // Marks the return as registered, which keeps the button off and stops a second press from
      // registering the same items twice. Back is closed for the same reason.
      atualiza_item = true;
      Voltar[0]->SetEnabled(false);
      Avancar[0]->SetEnabled(true);
    } catch (...) {
      // Nothing of the registration stays; the user sees why and may press again.
      atualiza_item = false;
      h->id_devolucao_pedido = 0;
      Avancar[0]->SetEnabled(false);
      Voltar[0]->SetEnabled(true);
      // Repeated here because the rethrow skips the line at the end of the method. The button has
      // to be usable again for another try.
      B_GerarPedido->SetEnabled(!atualiza_item);
      throw;
    }
  }
  B_GerarPedido->SetEnabled(!atualiza_item);
}

namespace {

// The instruction window of one return step: made for the step in return mode and released (return
// mode off) whatever happens.
struct JanelaInstrucao {
  // Bound to the same object as the global F_Instrucao_Titulo, so w is good only while this guard
  // lives. Keep no pointer to the window beyond the step.
  TF_Instrucao_Titulo& w;
  explicit JanelaInstrucao(ui::TComponent* dono) : w(*(F_Instrucao_Titulo = ui::Create<TF_Instrucao_Titulo>(dono))) {
    w.devolucao = true;
  }
  ~JanelaInstrucao() {
    // The global is tested first, because it may already be null if the window was released by
    // other means. The flag is taken off before the window goes.
    if (F_Instrucao_Titulo) F_Instrucao_Titulo->devolucao = false;
    ui::FreeAndNil(F_Instrucao_Titulo);
  }
};

// The titles of the order the instruction is for.
void AbreTitulosInstrucao(TF_Instrucao_Titulo& w, const QString& sql, double pedido) {
  // Closed before its text is replaced. The select handed in must contain the :SEQUENCIAL_PEDIDO
  // parameter, since it is bound by name right after.
  w.Q_Titulo->Close();
  w.Q_Titulo->SQL.SetText(sql);
  w.Q_Titulo->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
  w.Q_Titulo->Open();
}

// The instruction proposed to the user, with its description.
void PropoeInstrucao(TF_Instrucao_Titulo& w, const rtl::Variant& codigo) {
  // A null code leaves the field empty, so the clerk has to choose an instruction instead of
  // confirming a proposal.
  w.Edit_Instrucao->SetText(codigo.isNull() ? QString() : codigo.toString());
  w.Lb_Instrucao->SetCaption(BuscaValor(QStringLiteral("KOLVA_FIN.INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO"),
                                        QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QString(), codigo)
                                 .toString());
}

// A column of the return's instruction parameters (null when there is no such row or column).
rtl::Variant ParametroDevolucao(TDevolucaoMercadoriaHost& h, const QString& coluna) {
  // No dataset, a closed one, an empty one and an unknown column all give a null value, so callers
  // may pass a column name without checking the parameters first.
  db::TQuery* parametros = h.Parametros();
  if (!parametros || !parametros->Active() || parametros->IsEmpty() || !parametros->FindField(coluna)) return rtl::Variant();
  return parametros->FieldByName(coluna).Value();
}

// The return's figures that the instruction window reads while it runs, the same for both
// instruction steps.
void DadosDaDevolucao(TDadosDevolucaoInstrucao& d, TDevolucaoMercadoriaHost& h, int tipo, int extensao) {
  // Each block is skipped when its dataset is missing, closed or empty, and the fields then keep
  // what the window started with. The values are copied once, before the window is shown, so later
  // changes in the host do not reach it.
  if (db::TQuery* p = h.Pedido(); p && p->Active() && !p->IsEmpty())
    d.composicao = p->FieldByName(QStringLiteral("COMPOSICAO")).AsString();
  if (db::TQuery* t = h.TotaisPedido(); t && t->Active() && !t->IsEmpty()) {
    d.total_desconto = Numero(t->FieldByName(QStringLiteral("TOTAL_DESCONTO")));
    d.total_desconto_2 = Numero(t->FieldByName(QStringLiteral("TOTAL_DESCONTO_2")));
    d.total_valor_icms_st = Numero(t->FieldByName(QStringLiteral("TOTAL_VALOR_ICMS_ST")));
    d.total_geral = Numero(t->FieldByName(QStringLiteral("TOTAL_GERAL")));
    d.desconto_sobrepreco = Numero(t->FieldByName(QStringLiteral("DESCONTO_SOBREPRECO")));
  }
  d.agrupado = static_cast<int>(h.pedido_agrupado);
  d.escolha = extensao;
  d.tipo = tipo;
  d.classificacao = h.QuebraPeso();
  d.sequencial_pedido = h.sequencial_pedido;
  d.id_devolucao_pedido = h.id_devolucao_pedido;
  // A missing integral code arrives as 0, because Numero turns null into 0.
  d.codigo_instrucao_integral = Numero(ParametroDevolucao(h, QStringLiteral("CODIGO_INSTRUCAO_INTEGRAL")));
}

}  // namespace

void TF_DevolucaoMercadoriaAssistente::B_InstrucaoClick(ui::TObject* Sender) {
  TDevolucaoMercadoriaHost* h = Host();
  const bool pagina9 = Sender == B_Instrucao9;
  if (pagina9) b_TituloPagar->SetEnabled(false);
  // Declared outside the transaction, so it runs after the commit or rollback, also when the step
  // throws. It sets pages 1, 5 and 9 together because the handler serves all three, and only the
  // page in view matters to the clerk.
  AoSair botoes{[this] {
    Voltar[9]->SetEnabled(false);
    Avancar[9]->SetEnabled(true);
    Voltar[1]->SetEnabled(false);
    Avancar[1]->SetEnabled(true);
    Avancar[5]->SetEnabled(true);
  }};
  Transacao([&] {
    // Lives inside the step, so the window is freed before Transacao commits. Code after the
    // lambda must not touch it.
    JanelaInstrucao janela(this);
    TF_Instrucao_Titulo& w = janela.w;
    const int tipo = Tipo();
    const int extensao = Extensao();
    double pedidoTitulos = h->sequencial_pedido;
    // Chooses whose titles are listed. With returned order 500 and rebate order 720, code 'O'
    // opens those of 720. A grouped return opens the order found by PedidoAgrupado and falls back
    // to 500 when none is found.
    if (tipo_devolucao == QStringLiteral("O")) {
      pedidoTitulos = sequencial_pedido_abatimento;
    } else if (h->pedido_agrupado == 1) {
      const double agrupado = PedidoAgrupado();
      if (agrupado != 0) pedidoTitulos = agrupado;
    }
    DadosDaDevolucao(w.dadosDevolucao, *h, tipo, extensao);
    AbreTitulosInstrucao(w, h->InstrucaoTitulo(), pedidoTitulos);
    // The filters and search of the window are locked, so the clerk cannot move from this return's
    // titles to others while return mode is on.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{w.ComboBox1, w.ComboBox2, w.CheckBox1, w.DBLookupComboBox1,
                                                                w.B_Pesquisa, w.b_seleciona})
      c->SetEnabled(false);
    const QString coluna = ColunaInstrucao(tipo, extensao, h->QuebraPeso());
    if (!coluna.isEmpty()) PropoeInstrucao(w, ParametroDevolucao(*h, coluna));
    w.ShowModal();
  });
}

void TF_DevolucaoMercadoriaAssistente::SpeedButton6Click(ui::TObject*) {
  TDevolucaoMercadoriaHost* h = Host();
  // Page 2 is left only forwards once the window has been opened. The guard sets this after the
  // transaction has ended, on success and on failure alike.
  AoSair botoes{[this] {
    Voltar[2]->SetEnabled(false);
    Avancar[2]->SetEnabled(true);
  }};
  Transacao([&] {
    JanelaInstrucao janela(this);
    TF_Instrucao_Titulo& w = janela.w;
    const int tipo = Tipo();
    const int extensao = Extensao();
    DadosDaDevolucao(w.dadosDevolucao, *h, tipo, extensao);
    // The integral instruction works on the titles of the returned order itself. Neither a grouped
    // order nor a rebate order takes its place here, unlike in B_InstrucaoClick.
    AbreTitulosInstrucao(w, h->InstrucaoTitulo(), h->sequencial_pedido);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{w.ComboBox1, w.ComboBox2, w.B_Pesquisa}) c->SetEnabled(false);
    const QString coluna = ColunaInstrucaoIntegral(tipo, extensao);
    // With no parameter row the window's instruction field is left alone, whereas PropoeInstrucao
    // with a null code would empty it.
    if (!coluna.isEmpty() && h->Parametros() && h->Parametros()->Active() && !h->Parametros()->IsEmpty())
      PropoeInstrucao(w, ParametroDevolucao(*h, coluna));
    w.ShowModal();
  });
}

void TF_DevolucaoMercadoriaAssistente::B_BaixaTituloClick(ui::TObject*) {
  TDevolucaoMercadoriaHost* h = Host();
  AoSair botoes{[this] {
    Voltar[3]->SetEnabled(false);
    Avancar[3]->SetEnabled(true);
  }};
  Transacao([&] {
    F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(this);
    // Made right after the window, so the flag and the global are cleared however the write-off
    // ends. It runs before Transacao commits.
    AoSair fim{[] {
      if (F_Recebimento_Titulo) F_Recebimento_Titulo->devolucao = false;
      ui::FreeAndNil(F_Recebimento_Titulo);
    }};
    const int tipo = Tipo();
    // Both conditions are needed: extent 1 counts as integral for types 0 and 1 and for no other
    // type.
    const bool integral = (tipo == 0 || tipo == 1) && Extensao() == 1;
    const QString nome = BuscaValor(QStringLiteral("KOLVA_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_CLIENTE"),
                                    QString(), rtl::Variant(h->codigo_cliente))
                             .toString();
    // The host supplies the select of the titles, and it is in place before AbreDevolucao is
    // called.
    F_Recebimento_Titulo->sql_titulos_devolucao = h->TitulosRecebimento();
    F_Recebimento_Titulo->AbreDevolucao(h->codigo_cliente, nome, integral);
    F_Recebimento_Titulo->ShowModal();
  });
}

void TF_DevolucaoMercadoriaAssistente::b_PedidoClick(ui::TObject*) {
  TDevolucaoMercadoriaHost* h = Host();
  AoSair botoes{[this] {
    Voltar[4]->SetEnabled(false);
    Avancar[4]->SetEnabled(true);
  }};
  Transacao([&] {
    // Closed first so that the new parameter value takes effect. The row read here is the returned
    // order, which the entry window receives as the dataset for the new record.
    Q_Pedido->Close();
    Q_Pedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(h->sequencial_pedido);
    Q_Pedido->Open();
    // Key list 0 is the one the manual quantity window on page 8 takes its orders from, so it is
    // cleared before the new order is made.
    LimpaClausulaIn(0);
    F_DevolucaoDigitacaoPedido = ui::Create<TF_DevolucaoDigitacaoPedido>(this);
    Libera<TF_DevolucaoDigitacaoPedido> libera{F_DevolucaoDigitacaoPedido};
    // The window runs inside this call and is freed when it returns, so NovoRegistro must have
    // finished with Q_Pedido by then.
    F_DevolucaoDigitacaoPedido->NovoRegistro(Q_Pedido);
  });
}

void TF_DevolucaoMercadoriaAssistente::b_TituloReceberClick(ui::TObject*) {
  Transacao([&] {
    TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(this);
    // Set up before the flags are raised, so an exception in the middle cannot leave them on for
    // an ordinary title entered later. The window is freed through its global, after which lista
    // must not be used.
    AoSair fim{[this] {
      // The flag matters only while this step adds its title.
      titulo_devolucao = false;
      ServicosDevolucao().titulo_devolucao = 0;
      ui::FreeAndNil(F_Titulo_Receber_Novo);
    }};
    lista->Q_Empresa->Open();
    const double empresa = lista->Q_Empresa->IsEmpty() ? 0.0 : Numero(lista->Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA")));
    lista->AbreTitulo(empresa, 0);
    // Both marks have to be up before the click, because adding the title happens inside it. One
    // is the wizard's own, the other is shared through ServicosDevolucao.
    titulo_devolucao = true;
    ServicosDevolucao().titulo_devolucao = 1;
    lista->B_Novo->Click();
    // Not placed in the guard, so a step that throws leaves Avançar off and the clerk cannot
    // finish without having got through it.
    Avancar[7]->SetEnabled(true);
  });
}

void TF_DevolucaoMercadoriaAssistente::b_ExpProdutosClick(ui::TObject*) {
  TDevolucaoMercadoriaHost* h = Host();
  // The source is the returned order and the destination is the number held in pedido, so the new
  // order has to exist before boxes are moved. Neither export step changes the page's Avançar, so
  // page 8 can also be left without exporting.
  const QString origem = rtl::FloatToStr(h->sequencial_pedido);
  const QString destino = rtl::FloatToStr(pedido);
  // An integral re-invoicing moves everything after one confirmation, with no window for the clerk
  // to work in. Answering No returns before any window or transaction is made.
  if (Tipo() == 1 && Extensao() == 1) {
    if (ui::MessageDlg(QStringLiteral("Deseja exportar todas as caixas do pedido origem (") + origem +
                           QStringLiteral(") para o pedido destino (") + destino + QStringLiteral(") gerado?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
      return;
    Transacao([&] {
      F_ExportacaoProdutosExpedidos = ui::Create<TF_ExportacaoProdutosExpedidos>(this);
      Libera<TF_ExportacaoProdutosExpedidos> libera{F_ExportacaoProdutosExpedidos};
      TF_ExportacaoProdutosExpedidos& w = *F_ExportacaoProdutosExpedidos;
      w.executandoDevolucao = true;
      w.nedtPedOrigem->SetText(origem);
      // Text set from code does not trigger the exit events, so each handler is called by hand, in
      // the order in which a clerk would go through the fields: both orders first, then the items.
      w.nedtPedOrigemExit(w.nedtPedOrigem);
      w.nedtPedDestino->SetText(destino);
      w.nedtPedDestinoExit(w.nedtPedDestino);
      w.Edt_ItemOrigem->SetText(QStringLiteral("0"));
      w.Edt_ItemOrigemExit(w.Edt_ItemOrigem);
      w.Edt_ItemDestino->SetText(QStringLiteral("0"));
      w.Edt_ItemDestinoExit(w.Edt_ItemDestino);
      // Showing the window lets its show handling run, and hiding it at once keeps it out of the
      // clerk's way. The click then does the transfer that the clerk would otherwise start.
      w.Show();
      w.Hide();
      w.btnOrigemDestinoTodos->Click();
    });
    return;
  }
  Transacao([&] {
    F_ExportacaoProdutosExpedidos = ui::Create<TF_ExportacaoProdutosExpedidos>(this);
    Libera<TF_ExportacaoProdutosExpedidos> libera{F_ExportacaoProdutosExpedidos};
    TF_ExportacaoProdutosExpedidos& w = *F_ExportacaoProdutosExpedidos;
    w.executandoDevolucao = true;
    // Here the two orders are only filled in. The clerk chooses what to move in the modal window,
    // so no exit handler is called in advance.
    w.nedtPedOrigem->SetText(origem);
    w.nedtPedDestino->SetText(destino);
    w.ShowModal();
  });
}

void TF_DevolucaoMercadoriaAssistente::b_ExpManualClick(ui::TObject*) {
  Transacao([&] {
    // Modal, so the quantities are entered before the wizard accepts another press. The guard
    // frees the window and nulls its global afterwards.
    F_DevolucaoExportacaoProdutosManual = ui::Create<TF_DevolucaoExportacaoProdutosManual>(this);
    Libera<TF_DevolucaoExportacaoProdutosManual> libera{F_DevolucaoExportacaoProdutosManual};
    F_DevolucaoExportacaoProdutosManual->ShowModal();
  });
}

void TF_DevolucaoMercadoriaAssistente::TituloPagar(int pagina) {
  TDevolucaoMercadoriaHost* h = Host();
  // On page 9 the instruction and the title are alternatives, so taking the title closes the other
  // way.
  if (pagina == 9) B_Instrucao9->SetEnabled(false);
  gerou_titulo = 0;
  // However the step ends its page buttons are set again; a step that failed was taken back whole,
  // its title too, so it leaves no title behind and may be run again.
  bool terminou = false;
  AoSair botoes{[&] {
    // The exception path undid the transaction, so a key noted before the failure belongs to a row
    // that no longer exists.
    if (!terminou) gerou_titulo = 0;
    const bool criou = gerou_titulo != 0;
    if (pagina == 0) {
      // A stored title turns the button into Concluir, which the page 0 handler reads on the next
      // press. Without one the caption is any other text, and the next press runs this step again.
      Avancar[0]->SetCaption(criou ? kConcluir : QStringLiteral("&Avançar"));
      Avancar[0]->SetEnabled(true);
      for (ui::TSpeedButton* b : {Voltar[0], Cancelar[0], B_GerarPedido}) b->SetEnabled(!criou);
    } else if (pagina == 11) {
      // Without a title the caption stays as it was, so another press on page 11 looks at the
      // radio group again and the clerk may still switch to the instruction.
      Avancar[11]->SetCaption(criou ? kConcluir : Avancar[11]->Caption());
      Avancar[11]->SetEnabled(true);
      Voltar[11]->SetEnabled(!criou);
      Cancelar[11]->SetEnabled(true);
    } else if (pagina == 9) {
      Voltar[9]->SetEnabled(!criou);
      Avancar[9]->SetEnabled(true);
      Cancelar[0]->SetEnabled(!criou);
      B_GerarPedido->SetEnabled(!criou);
      if (!criou) Voltar[9]->SetEnabled(true);
    }
  }};
  Transacao([&] {
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(this);
    Libera<TF_Titulo_Pagar> libera{F_Titulo_Pagar};
    TF_Titulo_Pagar& lista = *F_Titulo_Pagar;
    lista.Q_Empresa->Open();
    const double empresa = lista.Q_Empresa->IsEmpty() ? 0.0 : Numero(lista.Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA")));
    lista.AbreTitulo(0, empresa);
    // The return mode and its company, client and value are on the list before NovoTitulo runs, so
    // they are already there for whatever reacts to the new row.
    lista.utiliza_devolucao = 1;
    lista.v_EmpresaDevolucao = Numero(h->Empresa());
    lista.v_ClienteDevolucao = h->cliente_devolucao;
    lista.v_ValorDevolucao = h->valor_devolucao;
    // No Create for the editor appears in this step, so the global must already be valid once the
    // list window exists. A change to how the list makes its editor would break this line.
    TF_Titulo_Pagar_Detalhe& editor = *F_Titulo_Pagar_Detalhe;
    editor.AtivaOuDesativa = true;
    editor.b_parcela->SetEnabled(false);
    lista.NovoTitulo();
    // The title of a return belongs to the return's company, client and value.
    db::TQuery& t = *lista.Q_TituloPagar;
    // Written after NovoTitulo, since these values need the new row in edit, and before the editor
    // is shown, so the clerk sees them filled in.
    t.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(lista.v_EmpresaDevolucao);
    t.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetAsFloat(lista.v_ClienteDevolucao);
    if (db::TField* nome = t.FindField(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")))
      nome->SetValue(BuscaValor(QStringLiteral("KOLVA_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                QStringLiteral("CODIGO_FORNECEDOR"), QString(), rtl::Variant(lista.v_ClienteDevolucao)));
    t.FieldByName(QStringLiteral("VALOR")).SetAsFloat(lista.v_ValorDevolucao);
    t.FieldByName(QStringLiteral("DATA_EMISSAO")).SetAsDateTime(DataHoraServidor());
    // The key the new row got: only a stored row of that key is the step's title.
    const double chave = Numero(t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
    editor.ShowModal();
    // A row still being inserted means the editor was closed without saving. Cancelling drops it
    // before the dataset goes away.
    if (t.Active() && t.State() == db::TDataSetState::dsInsert) t.Cancel();
    if (chave != 0) {
      // The key is given before the row is saved, so having one proves nothing. If key 900 was
      // assigned and the editor was closed without saving, the count is 0, gerou_titulo stays 0
      // and the step counts as not done.
      db::TQuery existe;
      existe.SQL.SetText(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"));
      existe.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(chave);
      existe.Open();
      if (existe.Fields(0).AsInteger() > 0) gerou_titulo = chave;
    }
    // Ties the title to the return registered by B_GerarPedidoClick. It is written in the same
    // transaction, so a failure here takes the title back as well.
    if (gerou_titulo != 0) {
      db::TQuery link;
      link.SQL.SetText(QStringLiteral(
          " INSERT INTO /*PRG #5123*/ kolva_ven.devolucao_pedido_pagar (id_devolucao_pedido_pagar, id_devolucao_pedido,\n"
          "   sequencial_titulo_pagar) VALUES (kolva_ven.sq_devolucao_pedido_pagar.NEXTVAL, :id_devolucao_pedido, :sequencial_titulo_pagar)"));
      link.ParamByName(QStringLiteral("id_devolucao_pedido")).SetAsFloat(h->id_devolucao_pedido);
      link.ParamByName(QStringLiteral("sequencial_titulo_pagar")).SetAsFloat(gerou_titulo);
      link.ExecSQL();
    }
    // No title stored: what the editor wrote for it meanwhile (cost and modality rows) goes back
    // with the step, so a retry starts clean.
    if (gerou_titulo == 0) {
      db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
      // Ends the transaction from inside the step. Transacao then finds none running and skips its
      // commit.
      if (base && base->InTransaction()) base->Rollback();
    }
  });
  // Reached only when Transacao returned normally, so a commit that fails also counts as a failure
  // and the guard forgets the title.
  terminou = true;
}

void AbreAssistenteDevolucao(TDevolucaoMercadoriaHost* janela) {
  // The earlier host is remembered so that a wizard opened from within another return hands it
  // back on closing.
  TDevolucaoMercadoriaHost* anterior = F_DevolucaoMercadoriaHost;
  F_DevolucaoMercadoriaHost = janela;
  AoSair restaura{[anterior] { F_DevolucaoMercadoriaHost = anterior; }};
  TF_DevolucaoMercadoriaAssistente* w = ui::Create<TF_DevolucaoMercadoriaAssistente>(&ui::Application());
  w->host = janela;
  // Declared after the guard that restores the host and therefore run before it, so the wizard is
  // destroyed while its host is still the current one.
  Libera<TF_DevolucaoMercadoriaAssistente> libera{w};
  // Centred on the return window that opens it (on the screen when there is none in sight); the
  // show keeps it on the screen.
  QWidget* dono = janela ? janela->Janela() : nullptr;
  if (dono && dono->isVisible()) {
    w->Position = ui::poDesigned;
    // Half the wizard's size is taken from the centre of the owner. A centre at 800, 450 and a
    // wizard of 520 by 340 put its corner at 540, 280. Position is set to poDesigned first, so
    // that the show respects this place.
    w->move(dono->frameGeometry().center() - QPoint(w->frameGeometry().width() / 2, w->frameGeometry().height() / 2));
  } else {
    w->Position = ui::poScreenCenter;
  }
  // Blocks until the wizard closes. The caller learns the outcome from the host, where concluido
  // and id_devolucao_pedido were set, because the window is gone when this function returns.
  w->ShowModal();
}
