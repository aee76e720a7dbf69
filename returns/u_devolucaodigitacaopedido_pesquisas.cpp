// The returned-order entry's look-up lists: what each header field offers, filtered by the order as
// it stands (its company, client, representative, region and team), the user's rights and regions
// and the company's keying parameters. Every value of the order is bound, never written into the text.
#include "returns/u_devolucaodigitacaopedido.h"

namespace {

// The kind of a collection species, as the list shows it.
const QString kTipoEspecie = QStringLiteral(
    "DECODE(S.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CP', 'Cheque-Pré', 'AV', 'À Vista', S.TIPO) \"Tipo\"");

// The categories of the representative ("R") or of the client ("C") that the order's company may use.
QString Categorias(bool representante, bool comTipo) {
  // The text always names :EMP, plus :REP for a representative or :CLI for a client, so the caller
  // has to bind exactly those. It carries no ORDER BY, which lets two of these selects be joined
  // by UNION before one is added.
  const QString ligacao = representante ? QStringLiteral("KOLVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE L") : QStringLiteral("KOLVA_VEN.CATEGORIA_PEDIDO_CLIENTE L");
  const QString dono = representante ? QStringLiteral("L.CODIGO_REPRESENTANTE = :REP") : QStringLiteral("L.CODIGO_CLIENTE = :CLI");
  // Column positions matter, because the callers sort by number: 1 is the code, 2 the description,
  // 3 the default flag and, only with comTipo, 4 the letter 'R' or 'C'. A null default flag counts
  // as 0.
  return QStringLiteral("SELECT /*PRG #5122*/ C.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", C.DESCRICAO \"Categoria\", NVL(L.CATEGORIA_DEFAULT, 0) \"Padrão\"") +
         (comTipo ? (representante ? QStringLiteral(", 'R' TIPO") : QStringLiteral(", 'C' TIPO")) : QString()) +
         QStringLiteral("\n  FROM KOLVA_VEN.CATEGORIA_PEDIDO C, ") + ligacao +
         QStringLiteral("\n WHERE L.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND ") + dono +
         QStringLiteral("\n   AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0 OR EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_EMPRESA CE\n"
                        "        WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND CE.CODIGO_EMPRESA = :EMP))");
}

}  // namespace

// Tells how widely the user may look. ListaPesquisa treats 0 as "own regions only" and any other
// value as "every order".
int TF_DevolucaoDigitacaoPedido::Visualizar() const {
  // With the permission query closed or without a row the answer is 0, the narrower view.
  if (!Q_VerificaPermissao->Active() || Q_VerificaPermissao->IsEmpty()) return 0;
  return static_cast<int>(Q_VerificaPermissao->FieldByName(QStringLiteral("VISUALIZAR_PEDIDOS")).AsInteger());
}

// Picks the list by comparing the control's pointer with each edit in turn, and returns the SQL
// with the values for its parameters. A control matched by none of the tests gets the sales teams
// at the end.
TF_DevolucaoDigitacaoPedido::TListaPesquisa TF_DevolucaoDigitacaoPedido::ListaPesquisa(ui::TDBEdit* campo) const {
  db::TDataSet& p = Pedido();
  // Values are read from the order when the list is built, so a list made before a header field
  // changes still filters by the old value.
  auto v = [&](const char* nome) { return p.FieldValue(QString::fromLatin1(nome)); };
  // Only the exact text "R" turns on region mode; any other setting filters by sales team.
  const bool regiao = vFiltro_digitacao_pedido == QStringLiteral("R");
  const int visualizar = Visualizar();

  // The database function decides company by company, so nothing from the order is bound.
  if (campo == DBEdit2)
    return {QStringLiteral("SELECT /*PRG #5122*/ E.CODIGO_EMPRESA \"Código Empresa\", '(' || E.CODIGO_EMPRESA || ') ' || E.RAZAO_SOCIAL "
                           "\"Razão Social\" FROM KOLVA_FIS.EMPRESA E WHERE KOLVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"),
            {}};

  if (campo == DBEdit7) {
    // All regions for a user who sees every order, else the user's own.
    QString sql = QStringLiteral("SELECT /*PRG #5122*/ RV.SEQUENCIAL_REGIAO_VENDA \"Código\", RV.DESCRICAO \"Região\" FROM KOLVA_FIN.REGIAO_VENDA RV");
    // USER is the login of the database session, so REGIAO_USUARIO must hold that same name for a
    // region to appear.
    if (visualizar == 0)
      sql += QStringLiteral("\n WHERE EXISTS (SELECT 1 FROM KOLVA_FIN.REGIAO_USUARIO RU\n"
                            "                WHERE RU.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA AND RU.USUARIO = USER)");
    return {sql, {}};
  }

  if (campo == DBEdit1) {
    // The first column is the entity code, not the representative code, which comes third. The
    // text stops without a line break or ORDER BY, so each branch below starts its condition with
    // a line break and adds its own sorting.
    QString sql = QStringLiteral(
        "SELECT /*PRG #5122*/ E.CODIGO_ENTIDADE \"Código\", R.NOME_FANTASIA \"Agente\", R.CODIGO_REPRESENTANTE \"Representante\"\n"
        "  FROM KOLVA_FIN.REPRESENTANTE R, KOLVA_VEN.ENTIDADE E\n"
        " WHERE E.ID_ENTIDADE = R.ID_ENTIDADE");
    // EXISTS keeps a representative who belongs to two of the user's teams on a single row. A null
    // or 0 team lifts the team test; with team 12 typed, only members of team 12 remain, and only
    // if the user belongs to it too.
    if (!regiao) {
      // The members of the user's sales teams; of the typed team when there is one.
      sql += QStringLiteral(
          "\n   AND EXISTS (SELECT 1 FROM KOLVA_VEN.EQUIPE_VENDA_REPRESENTANTE ER, KOLVA_VEN.EQUIPE_VENDA EV,\n"
          "                      KOLVA_VEN.EQUIPE_VENDA_USUARIO EU\n"
          "                WHERE ER.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE AND EV.ID_EQUIPE_VENDA = ER.ID_EQUIPE_VENDA\n"
          "                  AND EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA AND EU.USERNAME = USER\n"
          "                  AND (NVL(:EQUIPE, 0) = 0 OR EV.CODIGO_EQUIPE_VENDA = :EQUIPE))\n"
          " ORDER BY R.CODIGO_REPRESENTANTE");
      return {sql, {{QStringLiteral("EQUIPE"), v("CODIGO_EQUIPE_VENDA")}}};
    }
    // Region mode: the representatives of the order's region; for a user who does not see every
    // order, those of the user's regions.
    if (visualizar != 0) {
      // The region is compared directly, without the NVL escape used for the team, so an order
      // with no region yet gets an empty list.
      sql += QStringLiteral(
          "\n   AND EXISTS (SELECT 1 FROM KOLVA_FIN.REGIAO_REPRESENTANTE RR\n"
          "                WHERE RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE AND RR.SEQUENCIAL_REGIAO_VENDA = :REGIAO)\n"
          " ORDER BY R.CODIGO_REPRESENTANTE");
      return {sql, {{QStringLiteral("REGIAO"), v("SEQUENCIAL_REGIAO_VENDA")}}};
    }
    // The user's regions come from the database by USER, so this text has no parameter and goes
    // out with an empty value list.
    sql += QStringLiteral(
        "\n   AND EXISTS (SELECT 1 FROM KOLVA_FIN.REGIAO_REPRESENTANTE RR, KOLVA_FIN.REGIAO_USUARIO RU\n"
        "                WHERE RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
        "                  AND RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA AND RU.USUARIO = USER)\n"
        " ORDER BY R.CODIGO_REPRESENTANTE");
    return {sql, {}};
  }

  if (campo == DBEdit4) {
    // Unlike the representatives' text, this one ends with a line break, so the conditions
    // appended to it start straight with AND.
    QString sql = QStringLiteral(
        "SELECT /*PRG #5122*/ E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", E.NOME \"Razão Social\"\n"
        "  FROM KOLVA_VEN.ENTIDADE E, KOLVA_FIN.CLIENTE C\n"
        " WHERE C.ID_ENTIDADE = E.ID_ENTIDADE\n");
    // Both the region and the representative must be set here: a null in either makes its
    // comparison fail and the list comes back empty.
    if (regiao) {
      // The clients of the order's representative in the order's region.
      sql += QStringLiteral(
          "   AND C.SEQUENCIAL_REGIAO_VENDA = :REGIAO\n"
          "   AND EXISTS (SELECT 1 FROM KOLVA_FIN.CLIENTE_REPRESENTANTE CR\n"
          "                WHERE CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND CR.CODIGO_REPRESENTANTE = :REP)\n"
          " ORDER BY E.FANTASIA");
      return {sql, {{QStringLiteral("REGIAO"), v("SEQUENCIAL_REGIAO_VENDA")}, {QStringLiteral("REP"), v("CODIGO_REPRESENTANTE")}}};
    }
    // The clients of any representative; of the order's when one is set.
    sql += QStringLiteral(
        "   AND EXISTS (SELECT 1 FROM KOLVA_FIN.CLIENTE_REPRESENTANTE CR\n"
        "                WHERE CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND (NVL(:REP, 0) = 0 OR CR.CODIGO_REPRESENTANTE = :REP))\n"
        " ORDER BY E.FANTASIA");
    // One REP value serves both places where the text names it. Null or 0 opens the list to
    // clients of any representative, but a client linked to no representative still stays out.
    return {sql, {{QStringLiteral("REP"), v("CODIGO_REPRESENTANTE")}}};
  }

  if (campo == DBEdit3) {
    // The switch below picks from this list by position: 0 is REP, 1 is CLI and 2 is EMP. Changing
    // the order here would bind the wrong value.
    const TValoresPesquisa valores = {{QStringLiteral("REP"), v("CODIGO_REPRESENTANTE")},
                                      {QStringLiteral("CLI"), v("CODIGO_CLIENTE")},
                                      {QStringLiteral("EMP"), v("CODIGO_EMPRESA")}};
    // 0 offers the representative's categories and 1 the client's, each with the default ones
    // first. The other values offer both.
    switch (vFiltroCategoriaVenda) {
      case 0: return {Categorias(true, false) + QStringLiteral("\n ORDER BY 3 DESC"), {valores[0], valores[2]}};
      case 1: return {Categorias(false, false) + QStringLiteral("\n ORDER BY 3 DESC"), {valores[1], valores[2]}};
      case 2:
        // 'R' sorts after 'C', so descending order on column 4 puts the representative's
        // categories first. A category open to both sides shows twice, since its rows differ in
        // that letter and UNION drops only identical rows.
        return {Categorias(true, true) + QStringLiteral("\nUNION\n") + Categorias(false, true) + QStringLiteral("\n ORDER BY 4 DESC, 3 DESC, 1 DESC"),
                valores};
      default:
        // Ascending order on column 4 puts the client's categories ahead of the representative's;
        // within each group the defaults still lead.
        return {Categorias(true, true) + QStringLiteral("\nUNION\n") + Categorias(false, true) + QStringLiteral("\n ORDER BY 4, 3 DESC, 1 DESC"),
                valores};
    }
  }

  // Only tables linked to the order's representative and not cancelled are offered; a null
  // CANCELADA counts as not cancelled. POR_EMPRESA = 0 switches the company test off, otherwise
  // the table must belong to the order's company.
  if (campo == DBEdit5)
    return {QStringLiteral("SELECT /*PRG #5122*/ T.NUMERO_TABELA \"Tabela\", T.DESCRICAO \"Descrição\"\n"
                           "  FROM KOLVA_VEN.TABELA_PRECO T, KOLVA_VEN.TABELA_PRECO_REPRESENTANTE R\n"
                           " WHERE R.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND R.CODIGO_REPRESENTANTE = :REP\n"
                           "   AND NVL(T.CANCELADA, 0) = 0 AND (:POR_EMPRESA = 0 OR T.CODIGO_EMPRESA = :EMP)"),
            {{QStringLiteral("REP"), v("CODIGO_REPRESENTANTE")},
             {QStringLiteral("POR_EMPRESA"), rtl::Variant(tabela_preco_descentralizada)},
             {QStringLiteral("EMP"), v("CODIGO_EMPRESA")}}};

  // The terms hang on the client's situation, not on the client itself: the entity code leads to
  // the client, its situation leads to the allowed terms. A client without a situation therefore
  // gets none.
  if (campo == DBEdit6)
    return {QStringLiteral("SELECT /*PRG #5122*/ CP.CODIGO_CONDICAO_PAGAMENTO \"Código\", CP.DESCRICAO \"Condição\"\n"
                           "  FROM KOLVA_VEN.CONDICAO_PAGAMENTO CP, KOLVA_FIN.CONDICAO_SITUACAO CS, KOLVA_FIN.CLIENTE C, KOLVA_VEN.ENTIDADE E\n"
                           " WHERE CS.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                           "   AND CS.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE AND E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                           "   AND E.CODIGO_ENTIDADE = :ENTIDADE"),
            {{QStringLiteral("ENTIDADE"), v("CODIGO_ENTIDADE_CLIENTE")}}};

  if (campo == DBEdit11) {
    // With the parameter at 1 the species come from the client, found by entity code as for the
    // payment terms.
    if (especie_pagamento_cliente == 1)
      return {QStringLiteral("SELECT /*PRG #5122*/ S.ID_ESPECIE_COBRANCA \"Código\", S.DESCRICAO \"Espécie\", ") + kTipoEspecie +
                  QStringLiteral("\n  FROM KOLVA_FIN.ESPECIE_COBRANCA_CLIENTE EC, KOLVA_FIN.ESPECIE_COBRANCA S, KOLVA_FIN.CLIENTE C, KOLVA_VEN.ENTIDADE EN\n"
                                 " WHERE S.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA AND C.CODIGO_CLIENTE = EC.CODIGO_CLIENTE\n"
                                 "   AND EN.ID_ENTIDADE = C.ID_ENTIDADE AND EN.CODIGO_ENTIDADE = :ENTIDADE"),
              {{QStringLiteral("ENTIDADE"), v("CODIGO_ENTIDADE_CLIENTE")}}};
    // Any value other than 1 takes the species linked to the order's representative; without a
    // representative the list is empty.
    return {QStringLiteral("SELECT /*PRG #5122*/ S.ID_ESPECIE_COBRANCA \"Código\", S.DESCRICAO \"Espécie\", ") + kTipoEspecie +
                QStringLiteral("\n  FROM KOLVA_FIN.ESPECIE_COBRANCA_REPRES ER, KOLVA_FIN.ESPECIE_COBRANCA S\n"
                               " WHERE S.ID_ESPECIE_COBRANCA = ER.ID_ESPECIE_COBRANCA AND ER.CODIGO_REPRESENTANTE = :REP"),
            {{QStringLiteral("REP"), v("CODIGO_REPRESENTANTE")}}};
  }

  // Here the client is found by CODIGO_CLIENTE, not by the entity code used for the terms and
  // species above.
  if (campo == DBEdit9)
    return {QStringLiteral("SELECT /*PRG #5122*/ S.ID_SECAO_COMERCIAL \"Código\", S.DESCRICAO \"Seção\"\n"
                           "  FROM KOLVA_VEN.SECAO_COMERCIAL S, KOLVA_VEN.SECAO_COMERCIAL_CLIENTE SC\n"
                           " WHERE SC.ID_SECAO_COMERCIAL = S.ID_SECAO_COMERCIAL AND SC.CODIGO_CLIENTE = :CLI"),
            {{QStringLiteral("CLI"), v("CODIGO_CLIENTE")}}};

  // The sales teams of the database user.
  return {QStringLiteral("SELECT /*PRG #5122*/ E.CODIGO_EQUIPE_VENDA \"Código\", E.DESCRICAO \"Equipe\"\n"
                         "  FROM KOLVA_VEN.EQUIPE_VENDA E, KOLVA_VEN.EQUIPE_VENDA_USUARIO U\n"
                         " WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER"),
          {}};
}
