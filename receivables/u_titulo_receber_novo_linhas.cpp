// The title window's row tabs: the collection instructions, the follow-up comments and the
// observation rows.
#include <cmath>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_acompanhamento_titulo_receber.h"
#include "receivables/u_instrucao_titulo_detalhe.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// Runs a query and returns the first column of its first row. A query with no rows gives a null
// Variant, so the caller cannot tell "no row" from "row with a null column"; both callers that
// care about this test isNull before they use the number or the date. Parameters are bound by
// name, in the order of the list.
rtl::Variant Um(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  db::TQuery q;
  q.SQL.SetText(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

// Loads a tab's query again for another title. The query is closed before the parameter changes,
// because the rows already fetched belong to the old value; Open then runs the SELECT with the new
// one. The AbreInstrucoes, AbreComentarios and AbreObservacoes methods call CancelUpdates before
// coming here.
void Reabre(db::TQuery* q, const QString& parametro, const rtl::Variant& valor) {
  q->Close();
  q->ParamByName(parametro).SetValue(valor);
  q->Open();
}

// Buttons share one size and row, and the caller gives just the left edge. At 90 wide, the edges
// 4, 98 and 192 leave 4 between neighbours (4 + 90 = 94, next at 98). The caption is read as
// UTF-8, while the component name is plain Latin-1.
ui::TSpeedButton* BotaoAba(QWidget* pai, const char* nome, const char* texto, int x) {
  auto* b = new ui::TSpeedButton(pai, QString::fromLatin1(nome), QString::fromUtf8(texto));
  b->SetBounds(x, 4, 90, 30);
  return b;
}

// Starts with a comma because both messages that use it put it right after the quoted user name:
// the one on deleting an instruction and the one on posting it.
const QString kTextoSemPermissaoInstrucao = QStringLiteral(", não tem permissão na instrução de cobrança");

}  // namespace

// Builds the three tabs without opening a query: rows arrive later through the Abre... methods. It
// has to run before them, since opening Q_Instrucao fires Q_InstrucaoAfterScroll, which touches
// the buttons and the Exclui2 menu item created here.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbasLinhas() {
  // ---- Instructions ----
  Q_Instrucao = Make<db::TQuery>();
  Q_Instrucao->Name = QStringLiteral("Q_Instrucao");
  // The remittance and return are outer-joined so an instruction that has neither still appears,
  // with those columns null; Q_InstrucaoAfterScroll depends on these nulls to allow deletion. The
  // 'V' and 'A' marks come from subqueries with MAX, which give one value or null and so never
  // duplicate or drop an instruction row. USUARIO_CRIACAO is read under the alias USERNAME, and
  // the INSERT below maps it back.
  Q_Instrucao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ IT.SEQUENCIAL_INSTRUCAO_RECEBER, IT.SEQUENCIAL_TITULO_RECEBER, IT.CODIGO_INSTRUCAO_COBRANCA,\n"
      "       IT.DATA, IT.DATA_CRIACAO, IT.USUARIO, IT.USUARIO_CRIACAO USERNAME, IT.COMPLEMENTO, IT.OBSERVACAO,\n"
      "       SUBSTR(IT.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR, IT.SITUACAO_APROVACAO, IT.ID_BOLETIM_OCORRENCIA_DEV,\n"
      "       IC.DESCRICAO, IC.NECESSITA_APROVACAO, IC.CAMPO_MODIFICACAO,\n"
      "       R.NUMERO_REMESSA, R.DATA_REMESSA, RT.SEQUENCIAL_RETORNO, RT.DATA_RETORNO,\n"
      "       (SELECT MAX(A.USUARIO) FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A\n"
      "         WHERE A.SEQUENCIAL_TITULO_PAGAR = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'V') USUARIO_VISTO,\n"
      "       (SELECT TO_CHAR(MAX(A.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A\n"
      "         WHERE A.SEQUENCIAL_TITULO_PAGAR = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'V') DATA_VISTO,\n"
      "       (SELECT MAX(A.USUARIO) FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A\n"
      "         WHERE A.SEQUENCIAL_TITULO_PAGAR = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'A') USUARIO_APROVACAO,\n"
      "       (SELECT TO_CHAR(MAX(A.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A\n"
      "         WHERE A.SEQUENCIAL_TITULO_PAGAR = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'A') DATA_APROVACAO\n"
      "  FROM KOLVA_FIN.INSTRUCAO_TITULO IT, KOLVA_FIN.INSTRUCAO_COBRANCA IC, KOLVA_FIN.REMESSA R, KOLVA_FIN.RETORNO RT\n"
      " WHERE IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA\n"
      "   AND R.SEQUENCIAL_REMESSA(+) = IT.SEQUENCIAL_REMESSA\n"
      "   AND RT.SEQUENCIAL_RETORNO(+) = IT.SEQUENCIAL_RETORNO\n"
      "   AND IT.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
      " ORDER BY IT.DATA_CRIACAO, IT.SEQUENCIAL_INSTRUCAO_RECEBER"));
  // Posted rows wait in memory until ApplyUpdates sends them. The SELECT joins several tables, so
  // the statements in Upd_Instrucao say which table and columns are written.
  Q_Instrucao->CachedUpdates = true;
  Upd_Instrucao = Make<db::TUpdateSQL>();
  Upd_Instrucao->Name = QStringLiteral("Upd_Instrucao");
  Upd_Instrucao->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG #4050*/ INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,\n"
      "  SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, USUARIO_CRIACAO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)\n"
      "VALUES (:SEQUENCIAL_INSTRUCAO_RECEBER, :CODIGO_INSTRUCAO_COBRANCA, :SEQUENCIAL_TITULO_RECEBER, :DATA, :USUARIO,\n"
      "  :USERNAME, :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO)"));
  // Of a saved instruction, just the observation is written back. A change to another column, such
  // as the complement, would show in the cached row but not reach the table unless it is added
  // here. The OLD_ parameter carries the key as it was before the edit.
  Upd_Instrucao->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #4050*/ KOLVA_FIN.INSTRUCAO_TITULO SET OBSERVACAO = :OBSERVACAO\n"
      " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER"));
  Upd_Instrucao->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #4050*/ FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER"));
  Q_Instrucao->UpdateObject = Upd_Instrucao;
  // The format is set after each open, when the field is there to receive it. The scroll handler
  // is called directly as well, so that the buttons are also set when the result has no rows.
  Q_Instrucao->AfterOpen = [this](db::TDataSet& d) {
    d.FieldByName(QStringLiteral("DATA")).DisplayFormat = QStringLiteral("DD/MM/YYYY HH:NN");
    Q_InstrucaoAfterScroll();
  };
  Q_Instrucao->AfterScroll = [this](db::TDataSet&) { Q_InstrucaoAfterScroll(); };
  Q_Instrucao->AfterInsert = [this](db::TDataSet& d) {
    // The server time is read once and used for both dates, so DATA and DATA_CRIACAO of a new
    // instruction are equal. DATA_CRIACAO also decides which instruction may be deleted first, in
    // Q_InstrucaoBeforeDelete.
    const rtl::TDateTime agora = DataHoraServidor();
    // The key is taken from the sequence at insert time, not by the INSERT statement, so the
    // cached row already has its final key. A number taken for a row that is then cancelled is not
    // given back.
    d.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).SetAsFloat(ProximaSequencia(QStringLiteral("kolva_fin.sq_instrucao_titulo")));
    d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(Titulo().FieldValue(QStringLiteral("CHAVE")));
    d.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(CodigoUsuarioBanco());
    d.FieldByName(QStringLiteral("USERNAME")).SetAsString(UsuarioBanco());
    d.FieldByName(QStringLiteral("DATA")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("DATA_CRIACAO")).SetAsDateTime(agora);
  };
  Q_Instrucao->BeforePost = [this](db::TDataSet&) { Q_InstrucaoBeforePost(); };
  Q_Instrucao->AfterPost = [this](db::TDataSet&) { PaineisMoeda(); };
  Q_Instrucao->BeforeDelete = [this](db::TDataSet&) { Q_InstrucaoBeforeDelete(); };
  DSQ_Instrucao_Titulo = Make<db::TDataSource>(Q_Instrucao);
  // Showing a row must not start an edit by itself: changes go through the buttons, which check
  // the title's state first.
  DSQ_Instrucao_Titulo->AutoEdit = false;

  QWidget* ti = TabSheet5;
  b_add_instrucao = BotaoAba(ti, "b_add_instrucao", "Adiciona", 4);
  b_mod_Instrucao = BotaoAba(ti, "b_mod_Instrucao", "Modifica", 98);
  b_del_instrucao = BotaoAba(ti, "b_del_instrucao", "Exclui", 192);
  b_add_instrucao->OnClick = [this](ui::TObject* s) { b_add_instrucaoClick(s); };
  b_mod_Instrucao->OnClick = [this](ui::TObject* s) { b_mod_InstrucaoClick(s); };
  b_del_instrucao->OnClick = [this](ui::TObject* s) { b_del_instrucaoClick(s); };
  DBGrid2 = new ui::TDBGrid(ti, QStringLiteral("DBGrid2"));
  DBGrid2->SetBounds(0, 40, 990, 330);
  DBGrid2->SetDataSource(DSQ_Instrucao_Titulo);
  DBGrid2->SetReadOnly(true);
  DBGrid2->SetHint(QStringLiteral("Duplo clique para mostrar a observação"));
  DBGrid2->Options.dgSortByTitle = true;
  {
    // Field name and caption pairs, in display order. The observation column uses
    // OBSERVACAO_MOSTRAR, the first 250 characters; a double click opens the whole text. Captions
    // go through fromUtf8 because they hold accents.
    const struct {
      const char* campo;
      const char* titulo;
    } colunas[] = {{"SEQUENCIAL_INSTRUCAO_RECEBER", "Chave"}, {"DATA", "Data"}, {"USERNAME", "Usuário"},
                   {"CODIGO_INSTRUCAO_COBRANCA", "Instrução"}, {"DESCRICAO", "Descrição"}, {"COMPLEMENTO", "Complemento"},
                   {"OBSERVACAO_MOSTRAR", "Observação"}, {"NUMERO_REMESSA", "Remessa"}, {"SEQUENCIAL_RETORNO", "Retorno"},
                   {"DATA_REMESSA", "Data Remessa"}, {"DATA_RETORNO", "Data Retorno"}, {"USUARIO_VISTO", "Usuário Visto"},
                   {"DATA_VISTO", "Data Visto"}, {"USUARIO_APROVACAO", "Usuário Aprovação"},
                   {"DATA_APROVACAO", "Data Aprovação"}, {"DATA_CRIACAO", "Data Criação"}};
    for (const auto& c : colunas) DBGrid2->Columns().Add(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
  }
  DBGrid2->OnDblClick = [this](ui::TObject* s) { DBGrid2DblCick(s); };
  PopupMenu3 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu3"));
  // The menu item presses the button instead of calling the handler, so the Ins key obeys the
  // button's enabled state and cannot add where the button would not.
  Adiciona2 = PopupMenu3->Add(QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"), ui::TextToShortCut(QStringLiteral("Ins")),
                              [this](ui::TObject*) {
                                if (b_add_instrucao->Enabled()) b_add_instrucao->Click();
                              });
  // Deletion is guarded twice: Q_InstrucaoAfterScroll disables this item together with the button,
  // and the button's state is tested again here when Ctrl+Del is pressed.
  Exclui2 = PopupMenu3->Add(QStringLiteral("Exclui2"), QStringLiteral("Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
                            [this](ui::TObject*) {
                              if (b_del_instrucao->Enabled()) b_del_instrucao->Click();
                            });
  DBGrid2->SetPopupMenu(PopupMenu3);

  // ---- Comments ----
  Q_Comentario = Make<db::TQuery>();
  Q_Comentario->Name = QStringLiteral("Q_Comentario");
  // The whole comment is read (the follow-up window edits it); the grid shows its first 200 characters.
  Q_Comentario->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ * FROM (\n"
      "  SELECT C.ID_COMENTARIO_TITULO_RECEBER, C.SEQUENCIAL_TITULO_RECEBER, C.DATA_OCORRENCIA, C.DATA_PROX_OCORRENCIA,\n"
      "         C.COMENTARIO, SUBSTR(C.COMENTARIO, 1, 200) COMENTARIO_GRID, C.USUARIO, C.ID_OCORRENCIA_TITULO_RECEBER,\n"
      "         C.SEQUENCIAL_CHEQUE_PRE\n"
      "    FROM KOLVA_FIN.COMENTARIO_TITULO_RECEBER C\n"
      "   WHERE C.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
      "   ORDER BY C.DATA_OCORRENCIA DESC)"));
  // As with the instructions, a posted comment stays in memory until the updates are applied.
  Q_Comentario->CachedUpdates = true;
  Upd_Comentario = Make<db::TUpdateSQL>();
  Upd_Comentario->Name = QStringLiteral("Upd_Comentario");
  Upd_Comentario->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG #4050*/ INTO KOLVA_FIN.COMENTARIO_TITULO_RECEBER (ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER,\n"
      "  DATA_OCORRENCIA, DATA_PROX_OCORRENCIA, COMENTARIO, USUARIO, ID_OCORRENCIA_TITULO_RECEBER, SEQUENCIAL_CHEQUE_PRE)\n"
      "VALUES (:ID_COMENTARIO_TITULO_RECEBER, :SEQUENCIAL_TITULO_RECEBER, :DATA_OCORRENCIA, :DATA_PROX_OCORRENCIA,\n"
      "  :COMENTARIO, :USUARIO, :ID_OCORRENCIA_TITULO_RECEBER, :SEQUENCIAL_CHEQUE_PRE)"));
  // This statement rewrites the key column too, so the WHERE must use the OLD_ value: it finds the
  // row by the key it had when read. COMENTARIO_GRID is absent here and in the INSERT because it
  // is a calculated column of the SELECT.
  Upd_Comentario->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #4050*/ KOLVA_FIN.COMENTARIO_TITULO_RECEBER SET ID_COMENTARIO_TITULO_RECEBER = :ID_COMENTARIO_TITULO_RECEBER,\n"
      "  SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, DATA_OCORRENCIA = :DATA_OCORRENCIA,\n"
      "  DATA_PROX_OCORRENCIA = :DATA_PROX_OCORRENCIA, COMENTARIO = :COMENTARIO, USUARIO = :USUARIO,\n"
      "  ID_OCORRENCIA_TITULO_RECEBER = :ID_OCORRENCIA_TITULO_RECEBER, SEQUENCIAL_CHEQUE_PRE = :SEQUENCIAL_CHEQUE_PRE\n"
      " WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER"));
  Upd_Comentario->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #4050*/ FROM KOLVA_FIN.COMENTARIO_TITULO_RECEBER WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER"));
  Q_Comentario->UpdateObject = Upd_Comentario;
  // Fills what the user does not type. USUARIO receives UsuarioBanco(), the same value that the
  // modify and delete buttons later compare with to find out whether the comment is the user's
  // own. The date comes from rtl::Now(), where a new instruction uses DataHoraServidor().
  Q_Comentario->AfterInsert = [this](db::TDataSet& d) {
    d.FieldByName(QStringLiteral("ID_COMENTARIO_TITULO_RECEBER")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_COMENTARIO_TITULO_RECEBER")));
    d.FieldByName(QStringLiteral("DATA_OCORRENCIA")).SetAsDateTime(rtl::Now());
    d.FieldByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco());
    d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(Titulo().FieldValue(QStringLiteral("CHAVE")));
  };
  // The grid's short text is cut by SUBSTR in the SELECT, which does not run again after a post.
  // It is therefore cut again here: a comment of 260 characters shows its first 200, and the whole
  // text stays in COMENTARIO. The 200 must match the one in the SELECT.
  Q_Comentario->BeforePost = [](db::TDataSet& d) {
    d.FieldByName(QStringLiteral("COMENTARIO_GRID")).SetAsString(d.FieldByName(QStringLiteral("COMENTARIO")).AsString().left(200));
  };
  Ds_Comentario = Make<db::TDataSource>(Q_Comentario);
  QParametroVenda = Make<db::TQuery>();
  QParametroVenda->Name = QStringLiteral("QParametroVenda");
  // The left join keeps the company's row even when the user is not listed in
  // PARAMETROS_USUARIO_COBRANCA; PU.USUARIO is then null. That is how b_exclui_comentarioClick
  // learns both the company's flags and whether the user is listed. The user condition sits in the
  // ON clause because in the WHERE it would drop that row.
  QParametroVenda->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ P.BO_PERMITE_USUARIO_EXCLUIR, P.BO_PERMITE_OUTROS_EXCLUIR, PU.USUARIO\n"
      "  FROM KOLVA_VEN.PARAMETROS P\n"
      "  LEFT JOIN KOLVA_VEN.PARAMETROS_USUARIO_COBRANCA PU ON PU.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND PU.USUARIO = :USUARIO\n"
      " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
  QWidget* tc = TabSheet6;
  b_add_adiciona = BotaoAba(tc, "b_add_adiciona", "Adiciona", 4);
  b_Mod_Comentario = BotaoAba(tc, "b_Mod_Comentario", "Modifica", 98);
  b_Mod_Comentario->SetHint(QStringLiteral("O comentário só poderá ser alterado pelo mesmo usuário que criou."));
  b_Del_comentario = BotaoAba(tc, "b_Del_comentario", "Exclui", 192);
  b_Del_comentario->SetHint(QStringLiteral("A exclusão só será possível caso os paramêtros de venda estejam configurados."));
  b_add_adiciona->OnClick = [this](ui::TObject* s) { b_add_adicionaClick(s); };
  b_Mod_Comentario->OnClick = [this](ui::TObject* s) { b_Mod_ComentarioClick(s); };
  b_Del_comentario->OnClick = [this](ui::TObject* s) { b_exclui_comentarioClick(s); };
  DBGrid4 = new ui::TDBGrid(tc, QStringLiteral("DBGrid4"));
  DBGrid4->SetBounds(0, 40, 990, 330);
  DBGrid4->SetDataSource(Ds_Comentario);
  DBGrid4->SetReadOnly(true);
  DBGrid4->SetHint(QStringLiteral("Duplo clique para visualizar o comentário"));
  DBGrid4->Columns().Add(QStringLiteral("DATA_OCORRENCIA"), QStringLiteral("Data"), 120);
  DBGrid4->Columns().Add(QStringLiteral("COMENTARIO_GRID"), QStringLiteral("Comentário"), 500);
  DBGrid4->Columns().Add(QStringLiteral("DATA_PROX_OCORRENCIA"), QStringLiteral("Próx. Acompanhamento"), 120);
  DBGrid4->Columns().Add(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 100);
  // Goes through the Modify button, so a double click meets the same ownership check; another
  // user's comment gives the message instead of the window.
  DBGrid4->OnDblClick = [this](ui::TObject*) {
    if (Q_Comentario->Active() && !Q_Comentario->IsEmpty()) b_Mod_Comentario->Click();
  };

  // ---- Observation rows ----
  Q_Observacao = Make<db::TQuery>();
  Q_Observacao->Name = QStringLiteral("Q_Observacao");
  // The table has four generic columns, read here as DIA, N_NOTA, SERIE and VALOR. The INSERT and
  // UPDATE below must keep the same pairing, or a value would be saved in a different column from
  // the one it was read from.
  Q_Observacao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ ID_TITULO_RECEBER_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1 DIA, OBSERVACAO2 N_NOTA,\n"
      "       OBSERVACAO3 SERIE, OBSERVACAO4 VALOR\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER_OBSERVACAO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL\n"
      " ORDER BY ID_TITULO_RECEBER_OBSERVACAO"));
  Q_Observacao->CachedUpdates = true;
  Upd_Observacao = Make<db::TUpdateSQL>();
  Upd_Observacao->Name = QStringLiteral("Upd_Observacao");
  Upd_Observacao->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG #4050*/ INTO KOLVA_FIN.TITULO_RECEBER_OBSERVACAO (ID_TITULO_RECEBER_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER,\n"
      "  OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4)\n"
      "VALUES (:ID_TITULO_RECEBER_OBSERVACAO, :SEQUENCIAL_TITULO_RECEBER, :DIA, :N_NOTA, :SERIE, :VALOR)"));
  Upd_Observacao->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #4050*/ KOLVA_FIN.TITULO_RECEBER_OBSERVACAO SET OBSERVACAO1 = :DIA, OBSERVACAO2 = :N_NOTA,\n"
      "  OBSERVACAO3 = :SERIE, OBSERVACAO4 = :VALOR\n"
      " WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO"));
  Upd_Observacao->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #4050*/ FROM KOLVA_FIN.TITULO_RECEBER_OBSERVACAO WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO"));
  Q_Observacao->UpdateObject = Upd_Observacao;
  Q_Observacao->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral("##,###,##0.00"); };
  // Sets the key and the owning title and leaves the four visible columns null. A row posted in
  // this state is therefore removed by AfterPost, which GravaObservacoes counts on.
  Q_Observacao->AfterInsert = [this](db::TDataSet& d) {
    d.FieldByName(QStringLiteral("ID_TITULO_RECEBER_OBSERVACAO")).SetAsFloat(ProximaSequencia(QStringLiteral("kolva_fin.sq_titulo_receber_observacao")));
    d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(Titulo().FieldValue(QStringLiteral("CHAVE")));
  };
  // Runs after the post because the row must be out of edit state and in the cache before it can
  // be deleted. A zero is a value here: DIA "05" with VALOR 0 is kept, while DIA "05" with VALOR
  // null is removed.
  Q_Observacao->AfterPost = [](db::TDataSet& d) {
    // A row without its day or its value is not kept.
    if (Vazio(d.FieldByName(QStringLiteral("DIA"))) || d.FieldByName(QStringLiteral("VALOR")).IsNull()) d.Delete();
  };
  DS_Observacao = Make<db::TDataSource>(Q_Observacao);
  QWidget* to = TabSheet3;
  b_add_pagar = BotaoAba(to, "b_add_pagar", "Adiciona", 4);
  b_modifica_pagar = BotaoAba(to, "b_modifica_pagar", "Modifica", 98);
  b_exclui_pagar = BotaoAba(to, "b_exclui_pagar", "Exclui", 192);
  b_add_pagar->OnClick = [this](ui::TObject* s) { b_add_pagarClick(s); };
  b_modifica_pagar->OnClick = [this](ui::TObject* s) { b_modifica_pagarClick(s); };
  b_exclui_pagar->OnClick = [this](ui::TObject* s) { b_exclui_pagarClick(s); };
  // Unlike the other two grids, this one is not set to read-only: observation rows are typed
  // straight into it, with no window of their own.
  DBGrid3 = new ui::TDBGrid(to, QStringLiteral("DBGrid3"));
  DBGrid3->SetBounds(0, 40, 990, 330);
  DBGrid3->SetDataSource(DS_Observacao);
  DBGrid3->Options.dgSortByTitle = true;
  DBGrid3->Columns().Add(QStringLiteral("DIA"), QStringLiteral("Dia"), 100);
  DBGrid3->Columns().Add(QStringLiteral("N_NOTA"), QStringLiteral("Nota Nº"), 120);
  DBGrid3->Columns().Add(QStringLiteral("SERIE"), QStringLiteral("Série"), 80);
  DBGrid3->Columns().Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 120);
}

// ---------------------------------------------------------------------------------------------
// Instructions

void TF_Titulo_Receber_Novo_Detalhe::AbreInstrucoes() {
  // Pending changes are dropped before the reload, so that rows posted but not applied for the
  // previous title are not carried over. Anything that must survive has to be applied before this
  // call.
  Q_Instrucao->CancelUpdates();
  Reabre(Q_Instrucao, QStringLiteral("sequencial"), Titulo().FieldValue(QStringLiteral("CHAVE")));
}

// Sets the buttons for the current instruction; it runs after an open and on each move to another
// row. Deletion needs a row with neither return nor remittance, in a list that is not in consulta
// mode. Modification has a different rule and depends on neither.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoAfterScroll() {
  db::TDataSet& q = *Q_Instrucao;
  const bool linha = q.Active() && !q.IsEmpty();
  const bool exclui = linha && Vazio(q.FieldByName(QStringLiteral("SEQUENCIAL_RETORNO"))) &&
                      Vazio(q.FieldByName(QStringLiteral("NUMERO_REMESSA"))) && !Lista->consulta;
  b_del_instrucao->SetEnabled(exclui);
  Exclui2->SetEnabled(exclui);
  bool modifica = linha;
  // Approval matters when the setting is on and the instruction type requires it. With both, a row
  // in state "A" can no longer be modified, while any other state, null included, still can. If
  // the setting is 0, a row in state "A" stays open to changes.
  if (linha && ConfigKolva(QStringLiteral("aprovacao_pagamento")).toInt() != 0 &&
      q.FieldByName(QStringLiteral("NECESSITA_APROVACAO")).AsInteger() == 1)
    modifica = q.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString() != QStringLiteral("A");
  b_mod_Instrucao->SetEnabled(modifica);
}

namespace {
// The window is created on first use and kept in the global pointer for later calls. It receives
// its data sources just at creation, while the commit callback is set again on each call.
TF_Titulo_Receber_Novo_Detalhe_Instrucao* JanelaInstrucao(TF_Titulo_Receber_Novo_Detalhe* w) {
  if (!F_Titulo_Receber_Novo_Detalhe_Instrucao)
    F_Titulo_Receber_Novo_Detalhe_Instrucao =
        new TF_Titulo_Receber_Novo_Detalhe_Instrucao(w, w->DSQ_Instrucao_Titulo, w->Lista->Q_Titulo_Receber);
  // The callback ignores its argument: whenever the window reports a commit, the title's row is
  // read again, because an instruction may have changed the title in the database.
  F_Titulo_Receber_Novo_Detalhe_Instrucao->OnCommit = [w](bool) { w->AtualizaLinhaTituloReceber(); };
  return F_Titulo_Receber_Novo_Detalhe_Instrucao;
}
}  // namespace

// Adds an instruction to the current title. The title's own changes are saved first, because the
// commit callback later overwrites the title's row with what the database holds, and unsaved
// fields would be lost. During a devolução, or when nothing changed, the save is skipped.
void TF_Titulo_Receber_Novo_Detalhe::b_add_instrucaoClick(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando()) {
    if (!EmDevolucao() && RegistroAlterado(&d)) Grava();
    // Grava may leave the title in browse state, and the window expects to go on editing, so the
    // edit state is restored. The same line closes the handler, since the instruction window may
    // also have ended it.
    if (!Editando()) d.Edit();
  }
  JanelaInstrucao(this)->NovoRegistro(Q_Instrucao);
  const rtl::Variant atualizado = Um(QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(:T) FROM DUAL"),
                                     {{QStringLiteral("T"), d.FieldValue(QStringLiteral("CHAVE"))}});
  // The updated value is asked of the database after the instruction. Zero sets the flag; null
  // does not, hence the isNull test before the conversion. The flag is set here and not cleared,
  // so a later instruction leaves it at 1.
  if (!atualizado.isNull() && atualizado.toFloat() == 0) gerou_abatimento_integral = 1;
  // An instruction found for "L" turns the company and location fields off, and one for "T" the
  // discount. Deleting an instruction repeats these two lines, so the fields open again once no
  // such instruction is left.
  HabilitaEmpresaLocal(!ExisteInstrucaoCampo(QStringLiteral("L")));
  HabilitaDesconto(!ExisteInstrucaoCampo(QStringLiteral("T")));
  if (!Editando()) d.Edit();
}

// Here an open edit is saved without the tests for devolução and for changes that the add button
// makes. The field locks are not recalculated either: the UPDATE for instructions writes just the
// observation.
void TF_Titulo_Receber_Novo_Detalhe::b_mod_InstrucaoClick(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando()) {
    Grava();
    if (!Editando()) d.Edit();
  }
  JanelaInstrucao(this)->AlteraRegistro(Q_Instrucao);
  if (!Editando()) d.Edit();
}

// Two permissions are checked before the row is touched: the employee's general right to delete
// instructions, then the right over this instruction's code. Q_InstrucaoBeforeDelete adds the
// rules that depend on the instruction itself.
void TF_Titulo_Receber_Novo_Detalhe::b_del_instrucaoClick(ui::TObject*) {
  if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty()) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ F.PERMITE_EXCLUIR_INSTRUCOES,\n"
      "       KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(:CODIGO_INSTRUCAO_COBRANCA) PERMISSAO\n"
      "  FROM KOLVA_RH.FUNCIONARIO F WHERE F.USERNAME = :USERNAME"));
  q.ParamByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).SetValue(Q_Instrucao->FieldValue(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")));
  q.ParamByName(QStringLiteral("USERNAME")).SetAsString(UsuarioBanco().trimmed());
  q.Open();
  // A user with no row in FUNCIONARIO is treated like one whose flag is 0. The test for no row
  // comes first, since the next conditions read fields of that row.
  if (q.IsEmpty() || q.FieldByName(QStringLiteral("PERMITE_EXCLUIR_INSTRUCOES")).AsInteger() == 0) {
    ui::MessageDlg(QStringLiteral("Usuário não possui permissão para excluir a Instrução !"), ui::mtInformation, ui::mbOK);
    // Abort raises an exception that shows no message of its own, so the handler ends here, after
    // the dialog, and ExcluiRegistro is not reached.
    rtl::Abort();
  }
  if (q.FieldByName(QStringLiteral("PERMISSAO")).AsInteger() == 0) {
    ui::MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco() + QStringLiteral("\"") +
                       kTextoSemPermissaoInstrucao + QStringLiteral(".  Por favor, verifique!"),
                   ui::mtInformation, ui::mbOK);
    rtl::Abort();
  }
  JanelaInstrucao(this)->ExcluiRegistro(Q_Instrucao);
  HabilitaEmpresaLocal(!ExisteInstrucaoCampo(QStringLiteral("L")));
  HabilitaDesconto(!ExisteInstrucaoCampo(QStringLiteral("T")));
  if (!Editando()) Titulo().Edit();
}

void TF_Titulo_Receber_Novo_Detalhe::DBGrid2DblCick(ui::TObject*) {
  // The window opens just for an instruction that has an observation; on an empty one the double
  // click does nothing.
  if (!Q_Instrucao->Active() || Q_Instrucao->IsEmpty() || Vazio(Q_Instrucao->FieldByName(QStringLiteral("OBSERVACAO")))) return;
  auto* f = new TF_Titulo_Receber_Novo_Observacao_Instrucao(this, DSQ_Instrucao_Titulo);
  F_Titulo_Receber_Novo_Observacao_Instrucao = f;
  // The window is freed whether it closes normally or throws, and the global pointer goes back to
  // null both times, so no one finds a pointer to a freed window.
  try {
    f->ShowModal();
  } catch (...) {
    ui::FreeAndNil(F_Titulo_Receber_Novo_Observacao_Instrucao);
    throw;
  }
  ui::FreeAndNil(F_Titulo_Receber_Novo_Observacao_Instrucao);
}

// Checks an instruction before it enters the cache, for new and modified rows alike. Each refusal
// shows its message and aborts, which stops the post and leaves the row in edit with what was
// typed.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforePost() {
  db::TDataSet& q = *Q_Instrucao;
  TF_Titulo_Receber_Novo_Detalhe_Instrucao* janela = F_Titulo_Receber_Novo_Detalhe_Instrucao;
  // Comes first because the code is the key of the query below. The cursor goes back to the code
  // field if the window exists and the field can take the focus; calling SetFocus on one that
  // cannot would fail.
  if (Vazio(q.FieldByName(QStringLiteral("codigo_instrucao_cobranca")))) {
    ui::MessageDlg(QStringLiteral("É necessário informar uma instrução de cobrança! Por Favor verifique! ."), ui::mtError, ui::mbOK);
    if (janela && janela->DBEdit1->CanFocus()) janela->DBEdit1->SetFocus();
    rtl::Abort();
  }
  db::TQuery k;
  k.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ ic.campo_modificacao, ic.descricao,\n"
      "       kolva_fin.pkg_instrucao_cobranca.permissao_usuario(ic.codigo_instrucao_cobranca) permissao\n"
      "  FROM kolva_fin.instrucao_cobranca ic WHERE ic.codigo_instrucao_cobranca = :codigo"));
  k.ParamByName(QStringLiteral("codigo")).SetValue(q.FieldValue(QStringLiteral("codigo_instrucao_cobranca")));
  k.Open();
  // The permission is asked again here, for the code actually chosen. A code that finds no row in
  // INSTRUCAO_COBRANCA passes both this test and the next.
  if (!k.IsEmpty() && k.FieldByName(QStringLiteral("permissao")).AsInteger() == 0) {
    ui::MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco() + QStringLiteral("\"") +
                       kTextoSemPermissaoInstrucao + QStringLiteral(": \"") + k.FieldByName(QStringLiteral("descricao")).AsString() +
                       QStringLiteral("\".  Por favor, verifique"),
                   ui::mtInformation, ui::mbOK);
    rtl::Abort();
  }
  if (!k.IsEmpty() && k.FieldByName(QStringLiteral("campo_modificacao")).AsString() == QStringLiteral("I")) {
    ui::Application().MessageBox(QStringLiteral(
                       "ATENÇÃO: Instrução que altera a espécie de cobrança do titulo deverá ser cadastrada a partir do programa "
                       "específico para inclusão de instruções -> \"Cadastro de Instruções\""),
                   QStringLiteral(".:: Atenção ::."), ui::MB_ICONINFORMATION | ui::MB_OK);
    rtl::Abort();
  }
  // Repeats in memory the SUBSTR of the SELECT, so that the grid shows the new text without a
  // reload. With 300 characters typed, the grid column gets 250 and OBSERVACAO keeps the 300.
  q.FieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).SetAsString(q.FieldByName(QStringLiteral("OBSERVACAO")).AsString().left(250));
  // A filled ID_BOLETIM_OCORRENCIA_DEV marks an instruction made by a financial return. It can be
  // neither changed here nor deleted in Q_InstrucaoBeforeDelete, as its upkeep belongs to that
  // other program.
  if (!Vazio(q.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")))) {
    ui::MessageDlg(QStringLiteral("Esta instrução foi gerada através da uma devolução financeira, utilize este programa (Devolução "
                                  "Financeira) para efetuar a manutenção da instrução."),
                   ui::mtError, ui::mbOK);
    rtl::Abort();
  }
  // The complement is required when its field can take the focus, that is, when the user is able
  // to fill it in. With the field disabled, or with no window open, an empty complement is
  // accepted.
  if (janela && janela->DBEdit2->CanFocus() && Vazio(q.FieldByName(QStringLiteral("COMPLEMENTO")))) {
    ui::MessageDlg(QStringLiteral("É necessário preencher o complemento para esta instrução! Por Favor verifique! ."), ui::mtError,
                   ui::mbOK);
    rtl::Abort();
  }
}

// Instructions that update the title must be undone in reverse order of creation, since a later
// one was applied over the result of an earlier one. Other instructions are free of this order,
// but the check for financial returns holds for both kinds.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforeDelete() {
  db::TDataSet& q = *Q_Instrucao;
  const rtl::Variant atualiza = Um(QStringLiteral(
      "SELECT /*PRG #4050*/ atualiza_titulo FROM kolva_fin.instrucao_cobranca WHERE codigo_instrucao_cobranca = :codigo"),
      {{QStringLiteral("codigo"), q.FieldValue(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"))}});
  if (atualiza.toInt() == 1) {
    const rtl::Variant ultima = Um(QStringLiteral(
        "SELECT /*PRG #4050*/ MAX(it.data_criacao) ult_data_criacao\n"
        "  FROM kolva_fin.instrucao_titulo it, kolva_fin.instrucao_cobranca ic\n"
        " WHERE ic.codigo_instrucao_cobranca = it.codigo_instrucao_cobranca AND ic.atualiza_titulo = 1\n"
        "   AND it.sequencial_titulo_receber = :t"),
        {{QStringLiteral("t"), q.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))}});
    // Compares dates held as fractions of a day, so equality needs a tolerance. One second is
    // about 1.16e-5 of a day, far above 1e-7: with instructions created at 10:00:00 and 10:00:05,
    // the first differs from the latest by about 5.8e-5 and is refused, while the second differs
    // by 0 and passes.
    if (!ultima.isNull() && std::fabs(ultima.toDateTime() - q.FieldByName(QStringLiteral("DATA_CRIACAO")).AsDateTime()) > 1e-7) {
      ui::MessageDlg(QStringLiteral(
                         "Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser "
                         "excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser "
                         "excluída."),
                     ui::mtError, ui::mbOK);
      rtl::Abort();
    }
  }
  if (!Vazio(q.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")))) {
    ui::MessageDlg(QStringLiteral("Esta instrução foi gerada através da uma devolução financeira, utilize este programa (Devolução "
                                  "Financeira) para efetuar a manutenção da instrução."),
                   ui::mtError, ui::mbOK);
    rtl::Abort();
  }
}

// Brings the title's row in the list up to date after an instruction is committed, without saving
// the title. The values are read from the database, copied into the row and flushed from the cache
// while ModifySQL holds a substitute statement, so no UPDATE of TITULO_RECEBER is sent.
void TF_Titulo_Receber_Novo_Detalhe::AtualizaLinhaTituloReceber() {
  TF_Titulo_Receber_Novo& l = *Lista;
  db::TQuery& lista = *l.Q_Titulo_Receber;
  const QString modifica = l.Upd_Titulo_Receber->ModifySQL.Text();
  // Its destructor puts back the real ModifySQL and clears vSelecao on each way out, exceptions
  // included. Without it, the next save of the title would run the substitute statement and its
  // changes would not reach the table.
  struct Restaura {
    TF_Titulo_Receber_Novo& l;
    QString texto;
    ~Restaura() {
      l.Upd_Titulo_Receber->ModifySQL.SetText(texto);
      l.vSelecao = false;
    }
  } restaura{l, modifica};
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ T.*, B.NOME NOME_BANCO, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE,\n"
      "       BC.NOME NOME_BANCO_CORRESPONDENTE, CCC.NUMERO_CONTA NUMERO_CONTA_CORRES, CCC.NOME NOME_CONTA_CORRES,\n"
      "       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
      "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(:sequencial) VALOR_ATUALIZADO\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.BANCO B, KOLVA_FIN.CONTA_CORRENTE CC, KOLVA_FIN.BANCO BC,\n"
      "       KOLVA_FIN.CONTA_CORRENTE CCC, KOLVA_FIN.ESPECIE_COBRANCA EC\n"
      " WHERE B.CODIGO_BANCO(+) = T.CODIGO_BANCO AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = T.SEQUENCIAL_CONTA_CORRENTE\n"
      "   AND BC.CODIGO_BANCO(+) = T.BANCO_CORRESPONDENTE AND CCC.SEQUENCIAL_CONTA_CORRENTE(+) = T.SEQ_CONTA_CORRESPONDENTE\n"
      "   AND EC.ID_ESPECIE_COBRANCA(+) = T.ID_ESPECIE_COBRANCA\n"
      "   AND T.SEQUENCIAL_TITULO_RECEBER = :sequencial"));
  q.ParamByName(QStringLiteral("sequencial")).SetValue(lista.FieldValue(QStringLiteral("CHAVE")));
  q.Open();
  if (!q.IsEmpty()) {
    // The number 43 here and in the INSERT below must stay the same.
    LimpaClausulaIn(43);
    // Fields can be assigned just in edit or insert state. If the title is already being edited,
    // that edit is reused, and the values read replace what was typed in the matching fields.
    if (lista.State() == db::TDataSetState::dsBrowse) lista.Edit();
    l.Upd_Titulo_Receber->ModifySQL.SetText(QStringLiteral("INSERT INTO kolva.clausula_in(chave, numero) VALUES (43,1)"));
    try {
      // Fields are matched by name. A column of T.* that the list does not have gives a null
      // pointer and is skipped, so the two SELECTs need not be equal. The joined names and
      // VALOR_ATUALIZADO use aliases for this reason.
      for (int i = 0; i < q.FieldCount(); ++i)
        if (db::TField* f = lista.FindField(q.Fields(i).FieldName())) f->SetValue(q.Fields(i).Value());
      // Only the row is refreshed: the title's checks do not run.
      l.vSelecao = true;
      lista.Post();
      l.vSelecao = false;
      // ApplyUpdates runs the substitute statement for the modified row, and CommitUpdates then
      // clears the cache. The row now counts as unchanged, so the title's next save sends just
      // what is edited from here on.
      lista.ApplyUpdates();
      lista.CommitUpdates();
    } catch (...) {
      // The values read belong to a transaction that is being rolled back: the row must not keep
      // them as a change that the title's next save would write.
      if (lista.State() != db::TDataSetState::dsBrowse) lista.Cancel();
      lista.CancelUpdates();
      throw;
    }
  }
  // The title is left in edit even when the query found no row, since the window goes on working
  // on it.
  if (lista.State() == db::TDataSetState::dsBrowse) lista.Edit();
}

// ---------------------------------------------------------------------------------------------
// Comments

void TF_Titulo_Receber_Novo_Detalhe::AbreComentarios() {
  // Drops comments posted but not applied before loading those of the current title, as
  // AbreInstrucoes does.
  Q_Comentario->CancelUpdates();
  Reabre(Q_Comentario, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), Titulo().FieldValue(QStringLiteral("CHAVE")));
}

namespace {
// Created once and reused, like the instruction window. No commit callback is set, since the
// title's row is not read again after a comment.
TF_Acompanhamento_Titulo_Receber* JanelaAcompanhamento(TF_Titulo_Receber_Novo_Detalhe* w) {
  if (!F_Acompanhamento_Titulo_Receber) F_Acompanhamento_Titulo_Receber = new TF_Acompanhamento_Titulo_Receber(w, w->Ds_Comentario);
  return F_Acompanhamento_Titulo_Receber;
}
}  // namespace

// The query may not be open yet, and a new row needs an open one, so the comments are loaded
// first. The title is not saved here, unlike when adding an instruction.
void TF_Titulo_Receber_Novo_Detalhe::b_add_adicionaClick(ui::TObject*) {
  if (!Q_Comentario->Active()) AbreComentarios();
  JanelaAcompanhamento(this)->NovoRegistro(Q_Comentario);
}

void TF_Titulo_Receber_Novo_Detalhe::b_Mod_ComentarioClick(ui::TObject*) {
  if (!Q_Comentario->Active() || Q_Comentario->IsEmpty()) return;
  // An exact comparison, case included, with the name that AfterInsert stored. No parameter opens
  // another user's comment to changes; deletion, by contrast, may be allowed by the company's
  // settings.
  if (Q_Comentario->FieldByName(QStringLiteral("USUARIO")).AsString() == UsuarioBanco()) {
    JanelaAcompanhamento(this)->AlteraRegistro(Q_Comentario);
  } else {
    ui::Application().MessageBox(QStringLiteral("Não foi possível alterar o comentário. Apenas o usuário de criação poderá altera-lo!"),
                   QStringLiteral("Mensagem do Sistema"), ui::MB_ICONINFORMATION | ui::MB_OK);
  }
}

void TF_Titulo_Receber_Novo_Detalhe::b_exclui_comentarioClick(ui::TObject*) {
  if (!Q_Comentario->Active() || Q_Comentario->IsEmpty()) return;
  // The settings are read again on each click, for the title's company and the current user, so a
  // change in them takes effect without reopening the window.
  QParametroVenda->Close();
  QParametroVenda->ParamByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco());
  QParametroVenda->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(Titulo().FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  QParametroVenda->Open();
  bool permite = false;
  if (!QParametroVenda->IsEmpty()) {
    const bool proprio = Q_Comentario->FieldByName(QStringLiteral("USUARIO")).AsString() == UsuarioBanco();
    // Either rule is enough. With the own flag at 1 and the other at 0, users delete just their
    // own comments. With the own flag at 0 and the other at 1, a user listed for the company may
    // delete any comment, own ones included, and an unlisted user none. A company without a
    // parameter row allows no deletion.
    permite = (QParametroVenda->FieldByName(QStringLiteral("BO_PERMITE_USUARIO_EXCLUIR")).AsInteger() == 1 && proprio) ||
              (QParametroVenda->FieldByName(QStringLiteral("BO_PERMITE_OUTROS_EXCLUIR")).AsInteger() == 1 &&
               !Vazio(QParametroVenda->FieldByName(QStringLiteral("USUARIO"))));
  }
  if (permite) {
    JanelaAcompanhamento(this)->ExcluiRegistro(Q_Comentario);
  } else {
    ui::Application().MessageBox(QStringLiteral("Não foi possível excluir o comentário. Por favor, verifique os parametros de \"Crédito e "
                                  "Cobrança\" nos Parâmetros de Vendas!"),
                   QStringLiteral("Mensagem do Sistema"), ui::MB_ICONINFORMATION | ui::MB_OK);
  }
}

// ---------------------------------------------------------------------------------------------
// Observation rows

void TF_Titulo_Receber_Novo_Detalhe::AbreObservacoes() {
  // Typed rows that were not applied are lost here, so they must be saved before the title
  // changes.
  Q_Observacao->CancelUpdates();
  Reabre(Q_Observacao, QStringLiteral("SEQUENCIAL"), Titulo().FieldValue(QStringLiteral("CHAVE")));
}

void TF_Titulo_Receber_Novo_Detalhe::b_add_pagarClick(ui::TObject*) {
  db::TDataSet& d = Titulo();
  // A title still being inserted is saved first, because the new row will refer to its key. A
  // title that already exists is not saved here, nor is one in a devolução.
  if (d.State() == db::TDataSetState::dsInsert && !EmDevolucao()) {
    Grava();
    if (!Editando()) d.Edit();
  }
  if (!Q_Observacao->Active()) AbreObservacoes();
  // AfterInsert fills the keys, and the user then types in the grid, which is why it takes the
  // focus.
  Q_Observacao->Insert();
  if (DBGrid3->CanFocus()) DBGrid3->SetFocus();
}

void TF_Titulo_Receber_Novo_Detalhe::b_modifica_pagarClick(ui::TObject*) {
  if (!Q_Observacao->Active() || Q_Observacao->IsEmpty()) return;
  Q_Observacao->Edit();
  if (DBGrid3->CanFocus()) DBGrid3->SetFocus();
}

void TF_Titulo_Receber_Novo_Detalhe::b_exclui_pagarClick(ui::TObject*) {
  if (!Q_Observacao->Active() || Q_Observacao->IsEmpty()) return;
  Q_Observacao->Delete();
  // The deletion goes to the database at once, without waiting for the title's save. In a
  // devolução, CommitUpdates is skipped and the applied deletion stays in the cache.
  Q_Observacao->ApplyUpdates();
  if (!EmDevolucao()) Q_Observacao->CommitUpdates();
}

// Closes whatever is being typed in the grid, so that the row enters the cache and passes through
// AfterPost. It does not apply the updates; the caller still has to. If the tab's query was never
// opened, there is nothing to do.
void TF_Titulo_Receber_Novo_Detalhe::GravaObservacoes() {
  db::TQuery& q = *Q_Observacao;
  if (!q.Active()) return;
  // Post needs a row in edit or insert state, so one is put there if the grid is idle. With no
  // rows, a blank one is inserted: its DIA is null, so AfterPost deletes it again and the list
  // stays empty. An existing current row is posted unchanged and is likewise removed if it lacks
  // its day or its value.
  if (q.State() == db::TDataSetState::dsBrowse) {
    if (q.IsEmpty()) q.Insert();
    else q.Edit();
  }
  q.Post();
}
