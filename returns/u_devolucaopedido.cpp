// The returned order's record in the wizard's Q_Pedido: a new order's key and defaults, and the
// checks that every post of the order passes.
#include <QRegularExpression>

#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/dialogs.h"
#include "returns/devolucao_host.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaomercadoriaassistente.h"

namespace {

using Binds = std::initializer_list<std::pair<const char*, rtl::Variant>>;

// A query of the program's own text with bound values, opened.
std::unique_ptr<db::TQuery> Abre(const QString& sql, Binds binds) {
  // The text goes in before the values, because the parameters are then looked up by the names it
  // holds. The query comes back already open, and the caller owns it through the pointer.
  auto q = std::make_unique<db::TQuery>();
  q->SQL.SetText(sql);
  for (const auto& [nome, valor] : binds) {
    db::TParam& p = q->ParamByName(QString::fromLatin1(nome));
    // A null value has no type of its own, so the parameter is cleared and typed as a number by
    // hand. In SQL a comparison with null is never true, so an empty code or key finds no row and
    // the counting checks further down see 0.
    if (valor.isNull()) {
      p.Clear();
      p.DataType = db::TFieldType::ftFloat;
    } else {
      p.SetValue(valor);
    }
  }
  q->Open();
  return q;
}

// Reads the first column of the first row. No row and a null both come out as 0, which the checks
// in Q_PedidoBeforePost take as "not registered" or "not allowed".
int Conta(const QString& sql, Binds binds) {
  auto q = Abre(sql, binds);
  return q->IsEmpty() || q->Fields(0).IsNull() ? 0 : static_cast<int>(q->Fields(0).AsInteger());
}

rtl::Variant Campo(db::TDataSet& d, const char* nome) { return d.FieldByName(QString::fromLatin1(nome)).Value(); }
// Text made of blanks alone counts as empty too, since the value is trimmed before the test.
bool Vazio(const rtl::Variant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// For keys and codes where 0 stands for "not informed", just like null. The emptiness test comes
// first, so the number is read only from a value that has some text.
bool VazioOuZero(const rtl::Variant& v) { return Vazio(v) || v.toFloat() == 0; }

// Callers rely on this not returning: the code after a call reads rows or values that the failed
// test has just shown to be absent. The abort also stops the post when the call comes from
// Q_PedidoBeforePost.
[[noreturn]] void Informa(const QString& m) {
  ui::MessageDlg(m, ui::mtInformation, ui::mbOK);
  rtl::Abort();
}

}  // namespace

// Gives the name of the sequence that numbers the orders of one company. The name is a setting of
// the company in kolva_ven.parametros, with a fixed default behind it.
QString TF_DevolucaoMercadoriaAssistente::SequenciaPedido(const rtl::Variant& empresa) {
  auto q = Abre(QStringLiteral(" select /* PRG #5123 */ sq_pedido from kolva_ven.parametros \n"
                               "  where codigo_empresa = :codigo_empresa "),
                {{"codigo_empresa", empresa}});
  const QString nome = q->IsEmpty() ? QString() : q->Fields(0).AsString().trimmed();
  // A company without a row, and one whose setting is null or blank, both use the common sequence.
  if (nome.isEmpty()) return QStringLiteral("Kolva_Ven.SQ_Pedido");
  // The name goes into the statement that reads the sequence: only a (schema-qualified) name.
  static const QRegularExpression identificador(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)?$"));
  // The pattern takes one name or two joined by a single dot, each starting with a letter.
  // KOLVA_VEN.SQ_PEDIDO passes; A.B.C fails on its second dot and "SQ 1" on its blank.
  if (!identificador.match(nome).hasMatch())
    throw rtl::Exception(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
  return nome;
}

void TF_DevolucaoMercadoriaAssistente::Q_PedidoAfterOpen(db::TDataSet& d) {
  // FindField gives null for a column the query does not return, so a result without one of these
  // totals opens all the same. The format sets thousands separators and two decimals.
  for (const char* f : {"VALOR_TOTAL", "VALOR_TOTAL_GERAL"})
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
  if (db::TField* c = d.FindField(QStringLiteral("TOTAL_PESO"))) c->DisplayFormat = QStringLiteral(",0.0");
}

// Fills a new record with its key and defaults as soon as it is inserted. The key is drawn here
// and not at the post, so the number is known, and kept in the member pedido, while the order is
// still being typed.
void TF_DevolucaoMercadoriaAssistente::Q_PedidoAfterInsert(db::TDataSet& d) {
  const rtl::Variant empresa = Host()->Empresa();
  pedido = ProximaSequencia(SequenciaPedido(empresa));
  const QString usuario = UsuarioBanco();
  d.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
  d.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(empresa);
  d.FieldByName(QStringLiteral("USUARIO_DIGITACAO")).SetAsString(usuario);
  d.FieldByName(QStringLiteral("MERCADO")).SetAsString(QStringLiteral("I"));
  d.FieldByName(QStringLiteral("SITUACAO")).SetAsString(QStringLiteral("A"));
  d.FieldByName(QStringLiteral("DATA_CHEGADA")).SetAsDateTime(rtl::Date());
  d.FieldByName(QStringLiteral("DATA_EMISSAO")).SetAsDateTime(rtl::Date());
  d.FieldByName(QStringLiteral("PERCENTUAL_FATURAMENTO")).SetAsString(QStringLiteral("0"));
  d.FieldByName(QStringLiteral("PERCENTUAL_RECEBIMENTO")).SetAsString(QStringLiteral("0"));
  // The order number shown to the user starts out equal to the key. The cast to a whole number
  // matters: QString::number on a double keeps six significant digits, so 1234567 would become
  // 1.23457e+06.
  d.FieldByName(QStringLiteral("NUMERO_PEDIDO")).SetAsString(QString::number(static_cast<long long>(pedido)));
  d.FieldByName(QStringLiteral("ORDEM_CARREGAMENTO")).SetAsInteger(0);
  auto c = Abre(QStringLiteral(" select /* PRG #5123 */ controla_numeracao_pedido from kolva.config_kolva"), {});
  // A missing configuration row or a null counts as 0, which leaves the numbering control off.
  v_controla_numeracao_pedido = c->IsEmpty() || c->Fields(0).IsNull() ? 0 : static_cast<int>(c->Fields(0).AsInteger());
  if (v_controla_numeracao_pedido == 1) {
    // With the control on, I_OcorrenciaPedido runs once for the new order with its own key, the
    // order's key, the company and the user. It runs during the insert, before the order is
    // posted.
    I_OcorrenciaPedido->ParamByName(QStringLiteral("ID_OCORRENCIA_PEDIDO"))
        .SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_VEN.SQ_OCORRENCIA_PEDIDO")));
    I_OcorrenciaPedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
    I_OcorrenciaPedido->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(empresa);
    I_OcorrenciaPedido->ParamByName(QStringLiteral("USUARIO_ULT_ALT_PEDIDO")).SetAsString(usuario);
    I_OcorrenciaPedido->ExecSQL();
  }
}

// Runs before every post, of new and of changed orders. The steps check the record and also
// complete it: typed codes are turned into keys, and empty fields get their default. The order
// matters where a later step reads what an earlier one wrote, as step 11 does with the region that
// step 5 may fill. An abort leaves the record unposted, but values already written by the steps
// before it stay in its fields.
void TF_DevolucaoMercadoriaAssistente::Q_PedidoBeforePost(db::TDataSet& d) {
  // The state is read once at the start. Only a new order gets the question about another order on
  // the same day, so posting a change does not ask again.
  const bool novo = d.State() == db::TDataSetState::dsInsert;
  const rtl::Variant cliente = Campo(d, "CODIGO_CLIENTE");
  const rtl::Variant representante = Campo(d, "CODIGO_REPRESENTANTE");
  const rtl::Variant empresa = Campo(d, "CODIGO_EMPRESA");
  // The entry form already holds the company's filter mode. Without that form, when entrada is
  // null, the same setting is read from the parameters by company. "E" turns on the sales team
  // step and "R" the region step; other values turn on neither.
  const QString modo = entrada ? entrada->vFiltro_digitacao_pedido
                               : BuscaValor(QStringLiteral("KOLVA_VEN.PARAMETROS"), QStringLiteral("FILTRO_DIGITACAO_PEDIDO"),
                                            QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
                                     .toString();
  // 1. The representative's default form of sale.
  d.FieldByName(QStringLiteral("FORMA_PEDIDO"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.REPRESENTANTE"), QStringLiteral("VENDA_PADRAO"),
                           QStringLiteral("CODIGO_REPRESENTANTE"), QString(), representante));
  // 2. Another order of the client today.
  if (novo) {
    // The date comes from the server's clock and floor drops the time of day, so 45000.75 becomes
    // 45000. The query truncates DATA_EMISSAO in the same way, so the two compare as whole days.
    const rtl::TDateTime hoje = std::floor(DataHoraServidor());
    auto q = Abre(QStringLiteral(" SELECT /* PRG #5123 */ * FROM KOLVA_VEN.PEDIDO \n"
                                 " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE AND TRUNC(DATA_EMISSAO) = :HOJE"),
                  {{"CODIGO_CLIENTE", cliente}, {"HOJE", rtl::Variant::fromDateTime(hoje)}});
    // The existing order is a warning and not a bar: Yes goes on with the post, and any other
    // answer aborts it.
    if (!q->IsEmpty() && ui::MessageDlg(QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?"),
                                        ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
      rtl::Abort();
  }
  // 3. The client's latest blocking entry.
  {
    // MAX(DATA) picks the client's latest date, not a single row, so several entries can share it.
    // A client with no history yields no rows and passes.
    auto q = Abre(QStringLiteral("SELECT /* PRG #5123 */ H.TIPO FROM KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE H\n"
                                 " WHERE H.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
                                 "   AND H.DATA = (SELECT MAX(X.DATA) FROM KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE X\n"
                                 "                  WHERE X.CODIGO_CLIENTE = H.CODIGO_CLIENTE)\n"
                                 " ORDER BY H.ID_HISTORICO_BLOQUEIO DESC"),
                  {{"CODIGO_CLIENTE", cliente}});
    // Each entry of that latest date is looked at, and one "B" among them is enough for the
    // message. The sort order of the query therefore does not change the outcome.
    for (q->First(); !q->Eof(); q->Next())
      if (q->Fields(0).AsString() == QStringLiteral("B"))
        ui::Erro(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"));
  }
  // 4. The client of the representative.
  if (Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_FIN.CLIENTE_REPRESENTANTE\n"
                           " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE AND CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE"),
            {{"CODIGO_CLIENTE", cliente}, {"CODIGO_REPRESENTANTE", representante}}) == 0)
    ui::Erro(QStringLiteral("Esse Cliente não é desse Representante!"));
  // 5. Sales region.
  if (VazioOuZero(Campo(d, "SEQUENCIAL_REGIAO_VENDA"))) {
    // A region already in the order is kept. Only a null, blank or zero one is replaced by the
    // region registered for the client, and the post stops when the client has none either.
    const rtl::Variant regiao = BuscaValor(QStringLiteral("KOLVA_FIN.CLIENTE"), QStringLiteral("SEQUENCIAL_REGIAO_VENDA"),
                                           QStringLiteral("CODIGO_CLIENTE"), QString(), cliente);
    if (VazioOuZero(regiao))
      Informa(QStringLiteral(" Este cliente não tem uma região de venda cadastrada.\r"
                             " Cadastre uma região para o cliente ou informe uma região \r"
                             " na tela de seleção de pedidos."));
    d.FieldByName(QStringLiteral("SEQUENCIAL_REGIAO_VENDA")).SetValue(regiao);
  }
  // 6. Sales team.
  if (modo != QStringLiteral("E")) {
    // Outside mode "E" the order carries no team, so a key left from an earlier state of the
    // record is removed.
    d.FieldByName(QStringLiteral("ID_EQUIPE_VENDA")).Clear();
  } else {
    const QString usuario = UsuarioBanco();
    const QString abertura = QStringLiteral("O usuário \"") + usuario + QStringLiteral("\" ");
    // The focus goes to the team field only if the entry form exists, has that field and the field
    // can take it. The order can be posted without the form, and then only the message appears.
    auto foco = [this] {
      if (entrada && entrada->dbEquipeVenda && entrada->dbEquipeVenda->CanFocus()) entrada->dbEquipeVenda->SetFocus();
    };
    const rtl::Variant codigo = Campo(d, "CODIGO_EQUIPE_VENDA");
    if (!VazioOuZero(codigo)) {
      // The typed team code is turned into its key. The EXISTS part accepts the team only if the
      // database user of this session belongs to it, so an unknown code and a foreign team give
      // the same empty result and share one message.
      auto q = Abre(QStringLiteral("SELECT /* PRG #5123 */ E.ID_EQUIPE_VENDA, E.DESCRICAO FROM KOLVA_VEN.EQUIPE_VENDA E\n"
                                   " WHERE E.CODIGO_EQUIPE_VENDA = :CODIGO\n"
                                   "   AND EXISTS (SELECT 1 FROM KOLVA_VEN.EQUIPE_VENDA_USUARIO U\n"
                                   "                WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER)"),
                    {{"CODIGO", codigo}});
      if (q->IsEmpty()) {
        ui::MessageDlg(abertura + QStringLiteral("não possui permissão de cadastro de pedidos\r"
                                                 "na Equipe de Venda informada ou a equipe de venda não existe.\r\r"
                                                 "Informe uma Equipe de Venda válida!"),
                       ui::mtInformation, ui::mbOK);
        foco();
        rtl::Abort();
      }
      d.FieldByName(QStringLiteral("ID_EQUIPE_VENDA")).SetValue(q->Fields(0).Value());
      d.FieldByName(QStringLiteral("DESCRICAO_EQUIPE_VENDA")).SetValue(q->Fields(1).Value());
    } else {
      // No code was typed, so the user's own teams decide. COUNT(*) OVER () puts the total on
      // every row: a user in three teams gets three rows, each with QTDE_EQP 3, and reading the
      // first row is enough.
      auto q = Abre(QStringLiteral("SELECT /* PRG #5123 */ E.ID_EQUIPE_VENDA, E.CODIGO_EQUIPE_VENDA, E.DESCRICAO,\n"
                                   "       COUNT(*) OVER () QTDE_EQP\n"
                                   "  FROM KOLVA_VEN.EQUIPE_VENDA E, KOLVA_VEN.EQUIPE_VENDA_USUARIO U\n"
                                   " WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER"),
                    {});
      // Tested before the total is read, because without rows there is no QTDE_EQP to read.
      // Informa does not return.
      if (q->IsEmpty())
        Informa(abertura + QStringLiteral("não possui permissão de cadastro de pedidos\r"
                                          "em nenhuma Equipe de Venda. Complemente o cadastro de Equipe de Vendas por usuários."));
      // With two or more teams the program does not choose for the user: it asks for the code,
      // moves the focus there and aborts.
      if (q->FieldByName(QStringLiteral("QTDE_EQP")).AsInteger() > 1) {
        ui::MessageDlg(abertura + QStringLiteral("possui permissão de cadastro de pedidos \r"
                                                 "em várias Equipes de Vendas. Informe a Equipe de Vendas para continuar."),
                       ui::mtInformation, ui::mbOK);
        foco();
        rtl::Abort();
      }
      // Exactly one team is left here, so key, code and description are filled in without asking.
      d.FieldByName(QStringLiteral("ID_EQUIPE_VENDA")).SetValue(q->Fields(0).Value());
      d.FieldByName(QStringLiteral("CODIGO_EQUIPE_VENDA")).SetValue(q->Fields(1).Value());
      d.FieldByName(QStringLiteral("DESCRICAO_EQUIPE_VENDA")).SetValue(q->Fields(2).Value());
    }
  }
  // 7. Category.
  {
    // The company's setting chooses whose list of categories counts: 0 the representative's, 1 the
    // client's, 2 and 3 either of the two. Any other value skips the check, as the range test
    // below shows.
    const int filtro = static_cast<int>(BuscaValor(QStringLiteral("KOLVA_VEN.PARAMETROS"), QStringLiteral("FILTRO_CATEGORIA_PEDIDO"),
                                                   QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
                                            .toFloat());
    // A fragment, not a whole statement: it refers to the alias C of the category query built
    // below and works only inside it. The client's fragment follows the same pattern.
    const QString rep = QStringLiteral("EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE R\n"
                                       " WHERE R.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND R.CODIGO_REPRESENTANTE = :REP)");
    const QString cli = QStringLiteral("EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_CLIENTE L\n"
                                       " WHERE L.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND L.CODIGO_CLIENTE = :CLI)");
    QString ligacao, mensagem;
    if (filtro == 0) {
      ligacao = rep;
      mensagem = QStringLiteral("Esta não é uma Categoria válida para o Agente, ou não permitida para a Empresa do Pedido!");
    } else if (filtro == 1) {
      ligacao = cli;
      mensagem = QStringLiteral("Esta não é uma Categoria válida para o Cliente, ou não permitida para a Empresa do Pedido!!");
    } else {
      ligacao = QStringLiteral("(") + rep + QStringLiteral(" OR ") + cli + QStringLiteral(")");
      mensagem = QStringLiteral("Esta não é uma Categoria válida para o Agente/Cliente, ou não permitida para a Empresa do Pedido!!");
    }
    if (filtro >= 0 && filtro <= 3) {
      db::TQuery q;
      // A category whose PERMISSAO_EMPRESA is null or 0 is open to every company. With another
      // value the order's company must be listed for it. The chosen link condition is added at the
      // end of the text.
      q.SQL.SetText(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_VEN.CATEGORIA_PEDIDO C\n"
                                   " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :CAT\n"
                                   "   AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0 OR EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_EMPRESA E\n"
                                   "        WHERE E.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND E.CODIGO_EMPRESA = :EMP))\n"
                                   "   AND ") +
                    ligacao);
      q.ParamByName(QStringLiteral("CAT")).SetValue(Campo(d, "SEQUENCIAL_CATEGORIA_PEDIDO"));
      q.ParamByName(QStringLiteral("EMP")).SetValue(empresa);
      // Only parameters present in the text are bound. Mode 0 has :REP alone, mode 1 has :CLI
      // alone, and modes 2 and 3 have both.
      if (filtro != 1) q.ParamByName(QStringLiteral("REP")).SetValue(representante);
      if (filtro != 0) q.ParamByName(QStringLiteral("CLI")).SetValue(cliente);
      q.Open();
      if (q.Fields(0).AsInteger() == 0) Informa(mensagem);
    }
  }
  // 8. Price table.
  {
    // When the setting is 1, price tables belong to a company. The flag goes into the SQL as a
    // number: with :POR_EMPRESA = 0 the company condition is true for every row, so one text
    // serves both cases.
    const bool porEmpresa = BuscaValor(QStringLiteral("KOLVA_VEN.PARAMETROS"), QStringLiteral("TABELA_PRECO_DESCENTRALIZADA"),
                                       QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
                                .toFloat() == 1;
    const rtl::Variant numero = Campo(d, "NUMERO_TABELA");
    // Stays null when no number was typed or no table has it. The null is written to the order
    // too, so the key of a table chosen earlier does not remain behind a changed number.
    rtl::Variant tabela;
    if (!Vazio(numero)) {
      auto q = Abre(QStringLiteral("SELECT /* PRG #5123 */ SEQUENCIAL_TABELA_PRECO FROM KOLVA_VEN.TABELA_PRECO\n"
                                   " WHERE NUMERO_TABELA = :NUMERO AND (:POR_EMPRESA = 0 OR CODIGO_EMPRESA = :EMPRESA)"),
                    {{"NUMERO", numero}, {"POR_EMPRESA", rtl::Variant(porEmpresa ? 1 : 0)}, {"EMPRESA", empresa}});
      if (!q->IsEmpty()) tabela = q->Fields(0).Value();
    }
    d.FieldByName(QStringLiteral("SEQUENCIAL_TABELA_PRECO")).SetValue(tabela);
    // The representative's right to the table is checked unless the entry form's price table
    // button is there and disabled. A missing form or button counts as enabled. A null table key
    // counts 0 rows and so fails the check.
    const bool botao = !entrada || !entrada->B_TabelaPreco || entrada->B_TabelaPreco->Enabled();
    if (botao &&
        Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_VEN.TABELA_PRECO_REPRESENTANTE R, KOLVA_VEN.TABELA_PRECO T\n"
                             " WHERE R.SEQUENCIAL_TABELA_PRECO = :TABELA AND R.CODIGO_REPRESENTANTE = :REP\n"
                             "   AND T.SEQUENCIAL_TABELA_PRECO = R.SEQUENCIAL_TABELA_PRECO\n"
                             "   AND (:POR_EMPRESA = 0 OR T.CODIGO_EMPRESA = :EMPRESA)"),
              {{"TABELA", tabela}, {"REP", representante}, {"POR_EMPRESA", rtl::Variant(porEmpresa ? 1 : 0)}, {"EMPRESA", empresa}}) == 0)
      ui::Erro(QStringLiteral("Essa Tabela de Preço não pertence a este Representante!"));
  }
  // 9. Payment condition.
  {
    // Same pattern as the price table: the typed code gives the key, and an unknown code gives
    // null. The null then matches no row in the count below and ends in the same message as a
    // condition the client's situation does not allow.
    auto q = Abre(QStringLiteral("SELECT /* PRG #5123 */ SEQUENCIAL_CONDICAO_PAGAMENTO FROM KOLVA_VEN.CONDICAO_PAGAMENTO\n"
                                 " WHERE CODIGO_CONDICAO_PAGAMENTO = :CODIGO"),
                  {{"CODIGO", Campo(d, "CODIGO_CONDICAO_PAGAMENTO")}});
    const rtl::Variant condicao = q->IsEmpty() ? rtl::Variant() : q->Fields(0).Value();
    d.FieldByName(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")).SetValue(condicao);
    if (Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_FIN.CONDICAO_SITUACAO\n"
                             " WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = :CONDICAO AND SEQUENCIAL_SITUACAO_CLIENTE = :SITUACAO"),
              {{"CONDICAO", condicao}, {"SITUACAO", Campo(d, "SEQUENCIAL_SITUACAO_CLIENTE")}}) == 0)
      ui::Erro(QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!"));
  }
  // 10. Payment species.
  {
    const rtl::Variant especie = Campo(d, "ID_ESPECIE_COBRANCA");
    // The entry form's setting 1 checks the species against the client's list. Any other setting,
    // or no form, checks it against the representative's list.
    if (entrada && entrada->especie_pagamento_cliente == 1) {
      if (Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_FIN.ESPECIE_COBRANCA_CLIENTE\n"
                               " WHERE CODIGO_CLIENTE = :CLI AND ID_ESPECIE_COBRANCA = :ESP"),
                {{"CLI", cliente}, {"ESP", especie}}) == 0)
        ui::Erro(QStringLiteral("Essa Espécie de Pagamento não é autorizada para este Cliente!"));
    } else if (Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_FIN.ESPECIE_COBRANCA_REPRES\n"
                                    " WHERE CODIGO_REPRESENTANTE = :REP AND ID_ESPECIE_COBRANCA = :ESP"),
                     {{"REP", representante}, {"ESP", especie}}) == 0) {
      ui::Erro(QStringLiteral("Essa Espécie de Pagamento não é desse Representante!"));
    }
  }
  // 11. Region mode: the representative of the order's region (and of the user's regions).
  if (modo == QStringLiteral("R")) {
    // Starts at 1, which switches the user condition of the query off. Only an open permission
    // query with a row can change it; with 0 the order's region must also be among those of the
    // session's user.
    int visualizar = 1;
    if (entrada && entrada->Q_VerificaPermissao->Active() && !entrada->Q_VerificaPermissao->IsEmpty())
      visualizar = static_cast<int>(entrada->Q_VerificaPermissao->FieldByName(QStringLiteral("VISUALIZAR_PEDIDOS")).AsInteger());
    if (Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_FIN.REGIAO_REPRESENTANTE RR, KOLVA_FIN.REGIAO_VENDA RV,\n"
                             "       KOLVA_FIN.REPRESENTANTE R, KOLVA_VEN.ENTIDADE E\n"
                             " WHERE RR.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA\n"
                             "   AND RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE AND E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                             "   AND E.CODIGO_ENTIDADE = :ENTIDADE AND RV.SEQUENCIAL_REGIAO_VENDA = :REGIAO\n"
                             "   AND (:VISUALIZAR <> 0 OR EXISTS (SELECT 1 FROM KOLVA_FIN.REGIAO_USUARIO RU\n"
                             "        WHERE RU.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA AND RU.USUARIO = USER))"),
              {{"ENTIDADE", Campo(d, "CODIGO_ENTIDADE_REPRESENTANTE")},
               {"REGIAO", Campo(d, "SEQUENCIAL_REGIAO_VENDA")},
               {"VISUALIZAR", rtl::Variant(visualizar)}}) == 0)
      Informa(QStringLiteral("Este não é um agente válido! "));
  }
  // 12. The client's entity is a client of the representative.
  if (Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM KOLVA_FIN.CLIENTE C, KOLVA_FIN.CLIENTE_REPRESENTANTE CR,\n"
                           "       KOLVA_VEN.ENTIDADE E\n"
                           " WHERE E.ID_ENTIDADE = C.ID_ENTIDADE AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
                           "   AND E.CODIGO_ENTIDADE = :ENTIDADE AND CR.CODIGO_REPRESENTANTE = :REP"),
            {{"ENTIDADE", Campo(d, "CODIGO_ENTIDADE_CLIENTE")}, {"REP", representante}}) == 0)
    Informa(QStringLiteral("Este Cliente não pertence ao Agente informado! "));
  // 13. The order goes into the temporary key list 0 (the packing list takes it).
  InsereClausulaIn(0, rtl::Variant(d.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsFloat()));
  // 14. Commercial section.
  {
    // A section is kept only if the client has sections and the order names one; it must then be
    // one of the client's. In the other cases, a client without sections or an order with a blank
    // or zero section, the field is cleared.
    const rtl::Variant secao = Campo(d, "ID_SECAO_COMERCIAL");
    const int secoes = Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM kolva_ven.secao_comercial_cliente WHERE codigo_cliente = :CLI"),
                             {{"CLI", cliente}});
    if (secoes > 0 && !VazioOuZero(secao)) {
      if (Conta(QStringLiteral("SELECT /* PRG #5123 */ COUNT(*) FROM kolva_ven.secao_comercial_cliente\n"
                               " WHERE codigo_cliente = :CLI AND id_secao_comercial = :SECAO"),
                {{"CLI", cliente}, {"SECAO", secao}}) == 0)
        ui::Erro(QStringLiteral("Seção inválida para o cliente informado !"));
    } else {
      d.FieldByName(QStringLiteral("ID_SECAO_COMERCIAL")).Clear();
    }
  }
}
