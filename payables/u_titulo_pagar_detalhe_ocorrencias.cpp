// The title payable editor's tab "Ocorrências": the occurrences recorded against the title, their
// rules, and the reload of the title that an occurrence may have changed on the server.
#include <cmath>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_ocorrencia.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// Called just before a refusal is raised, since nothing after that would run. The pointer is a
// global that may be null, and an edit that cannot take the focus is left alone.
void FocaCodigo() {
  if (F_Titulo_Pagar_Detalhe_Ocorrencia && F_Titulo_Pagar_Detalhe_Ocorrencia->DBEdit1->CanFocus())
    F_Titulo_Pagar_Detalhe_Ocorrencia->DBEdit1->SetFocus();
}

}  // namespace

// Builds the history query with its update statements, then the buttons, grid and menu that work
// on it. The query is not opened here; AbreDoTitulo does that once the title is known.
void TF_Titulo_Pagar_Detalhe::MontaAbaOcorrencias() {
  Q_HistoricoOcorrencia = Make<db::TQuery>();
  Q_HistoricoOcorrencia->Name = QStringLiteral("Q_HistoricoOcorrencia");
  // The inner join drops a history row without an occurrence type, while the outer join keeps
  // those not linked to logistics, with a null ID_OCORRENCIA_LOGISTICA that the delete button
  // tests. OBSERVACAO_MOSTRAR is the first 250 characters of the note, for the grid; the full
  // OBSERVACAO is fetched too, as the update writes it back.
  Q_HistoricoOcorrencia->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ H.ID_HISTORICO_OCORRENCIA, H.ID_OCORRENCIA_PAGAR, H.SEQUENCIAL_TITULO_PAGAR, H.DATA, H.USUARIO,\n"
      "       H.COMPLEMENTO, H.OBSERVACAO, H.DATA_CRIACAO, H.SEQUENCIAL_NOTA_ENTRADA, H.ORIGEM,\n"
      "       O.DESCRICAO DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO, SUBSTR(H.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR,\n"
      "       L.ID_OCORRENCIA_LOGISTICA\n"
      "  FROM KOLVA_FIN.HISTORICO_OCORRENCIA H\n"
      " INNER JOIN KOLVA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR\n"
      "  LEFT OUTER JOIN KOLVA_FIN.OCORRENCIA_LOGISTICA L ON L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA\n"
      " WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
      " ORDER BY H.DATA_CRIACAO, H.SEQUENCIAL_TITULO_PAGAR, H.ID_HISTORICO_OCORRENCIA"));
  // Posted changes stay in the cache until they are applied through the statements of
  // Upd_HistoricoOcorrencia. A joined query needs those, since the columns of the other two tables
  // must not be written.
  Q_HistoricoOcorrencia->CachedUpdates = true;
  Upd_HistoricoOcorrencia = Make<db::TUpdateSQL>();
  Upd_HistoricoOcorrencia->Name = QStringLiteral("Upd_HistoricoOcorrencia");
  // SEQUENCIAL_NOTA_ENTRADA and ORIGEM are fetched but not set here; the delete rule reads them to
  // recognise rows that were generated automatically.
  Upd_HistoricoOcorrencia->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG #4044*/ INTO KOLVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA,\n"
      "       USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)\n"
      "VALUES (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO, :COMPLEMENTO, :OBSERVACAO,\n"
      "        :DATA_CRIACAO)"));
  // The OLD_ parameter carries the key as it was fetched, so the row is found even if the field
  // has changed since. DATA_CRIACAO is left out: it fixes the order in which occurrences may be
  // deleted and has to stay as inserted.
  Upd_HistoricoOcorrencia->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #4044*/ KOLVA_FIN.HISTORICO_OCORRENCIA SET ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR,\n"
      "       SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DATA = :DATA, USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO,\n"
      "       OBSERVACAO = :OBSERVACAO\n"
      " WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"));
  Upd_HistoricoOcorrencia->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #4044*/ FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"));
  Upd_HistoricoOcorrencia->DataSet = Q_HistoricoOcorrencia;
  Q_HistoricoOcorrencia->UpdateObject = Upd_HistoricoOcorrencia;
  // The rules hang on the query's events, not on the buttons, so they also hold for inserts, posts
  // and deletes that the occurrence window makes on this query.
  Q_HistoricoOcorrencia->AfterInsert = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaAfterInsert(d); };
  Q_HistoricoOcorrencia->BeforePost = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaBeforePost(d); };
  Q_HistoricoOcorrencia->AfterPost = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaAfterPost(d); };
  Q_HistoricoOcorrencia->BeforeDelete = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaBeforeDelete(d); };
  DS_HistoricoOcorrencia = Make<db::TDataSource>(Q_HistoricoOcorrencia);

  QWidget* t = TabSheet5;
  b_add_ocorrencia = new ui::TSpeedButton(t, QStringLiteral("b_add_ocorrencia"), QStringLiteral("Adiciona"));
  b_add_ocorrencia->SetBounds(0, 4, 90, 24);
  b_del_ocorrencia = new ui::TSpeedButton(t, QStringLiteral("b_del_ocorrencia"), QStringLiteral("Exclui"));
  b_del_ocorrencia->SetBounds(92, 4, 90, 24);
  b_add_ocorrencia->OnClick = [this](ui::TObject* s) { b_add_ocorrenciaClick(s); };
  b_del_ocorrencia->OnClick = [this](ui::TObject* s) { b_del_ocorrenciaClick(s); };
  DBGrid4 = new ui::TDBGrid(t, QStringLiteral("DBGrid4"));
  DBGrid4->SetBounds(0, 32, 990, 460);
  DBGrid4->SetReadOnly(true);
  // DBGrid4CellClick picks its column by position, so adding, removing or moving an entry here
  // changes which column opens the note.
  const std::pair<const char*, const char*> colunas[] = {
      {"ID_HISTORICO_OCORRENCIA", "Id"}, {"DATA", "Data"}, {"USUARIO", "Usuário"}, {"ID_OCORRENCIA_PAGAR", "Ocorrência"},
      {"DESCRICAO_OCORRENCIA", "Descrição"}, {"COMPLEMENTO", "Complemento"}, {"OBSERVACAO_MOSTRAR", "Observação"}};
  for (const auto& [campo, titulo] : colunas) DBGrid4->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  DBGrid4->SetDataSource(DS_HistoricoOcorrencia);
  DBGrid4->OnCellClick = [this](ui::TColumn* c) { DBGrid4CellClick(c); };
  PopupOcorrencia = new ui::TPopupMenu(this, QStringLiteral("PopupOcorrencia"));
  // The menu items and their shortcuts go through the buttons and test Enabled first, so disabling
  // a button also switches off Ins or Ctrl+Del.
  PopupOcorrencia->Add(QStringLiteral("Adiciona3"), QStringLiteral("Adiciona"), ui::TextToShortCut(QStringLiteral("Ins")),
                       [this](ui::TObject*) { if (b_add_ocorrencia->Enabled()) b_add_ocorrencia->Click(); });
  PopupOcorrencia->Add(QStringLiteral("Exclui3"), QStringLiteral("Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
                       [this](ui::TObject*) { if (b_del_ocorrencia->Enabled()) b_del_ocorrencia->Click(); });
  DBGrid4->SetPopupMenu(PopupOcorrencia);
}

// Saves the open title if need be, lets the occurrence window add the record, and then rereads the
// title and the history, because the new occurrence may have changed the title on the server.
void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick(ui::TObject*) {
  db::TDataSet& t = Titulo();
  // Pending edits of an unsettled title are saved first, because RecarregaTitulo overwrites the
  // row with the server's values and they would be lost. A title that has a DATA_BAIXA skips this
  // save.
  if (t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull() && Editando()) {
    if (Lista->utiliza_devolucao == 1) Gravar(t);
    else Grava();
    // Saving may leave the row in browse state; the form goes on with the title in edit state,
    // here and again after the reload.
    if (!Editando()) t.Edit();
  }
  F_Titulo_Pagar_Detalhe_Ocorrencia->NovoRegistro(Q_HistoricoOcorrencia);
  RecarregaTitulo();
  if (!Editando()) t.Edit();
  AbreDoTitulo(*Q_HistoricoOcorrencia);
}

// Goes through the user's general right to delete, the right to this type of occurrence, and the
// logistics link before it deletes; afterwards it rereads the title and history just as adding
// does. The rules of BeforeDelete still apply on top of these.
void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick(ui::TObject*) {
  if (!Q_HistoricoOcorrencia->Active() || Q_HistoricoOcorrencia->IsEmpty()) return;
  db::TDataSet& t = Titulo();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ NVL(F.PERMITE_EXCLUIR_OCORRENCIA, 0) PERMITE_EXCLUIR_OCORRENCIA,\n"
      "       KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:ID_OCORRENCIA_PAGAR) PERMISSAO_USUARIO\n"
      "  FROM KOLVA_RH.FUNCIONARIO F WHERE F.USERNAME = TRIM(USER)"));
  q.ParamByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).SetValue(Q_HistoricoOcorrencia->FieldValue(QStringLiteral("ID_OCORRENCIA_PAGAR")));
  q.Open();
  // A database user with no FUNCIONARIO row is refused just like one whose flag is 0 or null.
  if (q.IsEmpty() || q.Fields(0).AsInteger() == 0) {
    ui::MessageDlg(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"), ui::mtInformation, ui::mbOK);
    // The user has already seen the message; EAbort ends the click without a second one.
    throw rtl::EAbort();
  }
  // The second column is the package's answer for this type of occurrence: a user with the general
  // right can still be refused here.
  if (q.Fields(1).AsInteger() == 0)
    ui::Erro(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco() +
             QStringLiteral("\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!"));
  // The same save as when adding, and for the same reason: the reload below would discard unsaved
  // edits.
  if (t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull() && Editando()) {
    if (Lista->utiliza_devolucao == 1) Gravar(t);
    else Grava();
    if (!Editando()) t.Edit();
  }
  const db::TField& logistica = Q_HistoricoOcorrencia->FieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA"));
  // Null or 0 means that the occurrence does not come from logistics. With a number such as 57 the
  // deletion is refused and the message names 57, so the user can find it on the other screen.
  if (!logistica.IsNull() && logistica.AsFloat() > 0) {
    ui::MessageDlg(QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (") + logistica.AsString() +
                       QStringLiteral("). Por favor, efetue a exclusão pela tela de Ocorrência de Logística."),
                   ui::mtInformation, ui::mbOK);
    throw rtl::EAbort();
  }
  // The returns mode has its own way of deleting; in the other case the occurrence window does it.
  // Both act on the current row of the history, so that row must not move before this point.
  if (Lista->utiliza_devolucao == 1) ExcluiNaDevolucao(*Q_HistoricoOcorrencia);
  else F_Titulo_Pagar_Detalhe_Ocorrencia->ExcluiRegistro(Q_HistoricoOcorrencia);
  RecarregaTitulo();
  if (!Editando()) t.Edit();
  AbreDoTitulo(*Q_HistoricoOcorrencia);
}

// Opens the note of the clicked row in a modal window, for one visible column only. An empty
// history or a note of nothing but blanks opens no window.
void TF_Titulo_Pagar_Detalhe::DBGrid4CellClick(ui::TColumn* Column) {
  if (!Column || DBGrid4->VisibleColumn(4) != Column) return;
  if (!Q_HistoricoOcorrencia->Active() || Q_HistoricoOcorrencia->IsEmpty()) return;
  const QString nota = Q_HistoricoOcorrencia->FieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).AsString();
  if (nota.trimmed().isEmpty()) return;
  // Noted before the window opens: if the history was merely being browsed, it is put into edit
  // state once the window closes; a state already under way is left alone.
  const bool navegando = Q_HistoricoOcorrencia->State() == db::TDataSetState::dsBrowse;
  F_Titulo_Pagar_Ocorrencia = new TF_Titulo_Pagar_Ocorrencia(this);
  // Its destructor frees the window and resets the global on every way out, even when ShowModal
  // throws, so no dangling pointer stays behind.
  struct Libera {
    ~Libera() {
      delete F_Titulo_Pagar_Ocorrencia;
      F_Titulo_Pagar_Ocorrencia = nullptr;
    }
  } libera;
  F_Titulo_Pagar_Ocorrencia->mObservacao->SetLines({nota});
  F_Titulo_Pagar_Ocorrencia->ShowModal();
  if (navegando) Q_HistoricoOcorrencia->Edit();
}

// Fills in what the user does not type. The key is drawn from the sequence at insert time, so a
// cancelled insert leaves a gap in the numbering.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterInsert(db::TDataSet& d) {
  d.FieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA")).SetAsFloat(ProximaSequencia(QStringLiteral("kolva_fin.sq_historico_ocorrencia")));
  d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(Titulo().FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  d.FieldByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco());
  // The clock is read once, from the server, so both dates come from the same instant and do not
  // depend on the workstation. A TDateTime counts days: 45000.75 gives 45000, the day alone, for
  // DATA, while DATA_CRIACAO keeps the .75, which is 18:00.
  const rtl::TDateTime agora = DataHoraServidor();
  d.FieldByName(QStringLiteral("DATA")).SetAsDateTime(std::floor(agora));
  d.FieldByName(QStringLiteral("DATA_CRIACAO")).SetAsDateTime(agora);
}

// Last check before an occurrence is posted: the user's right to its type, then the mandatory
// complement. The right is tested here again because the type can be chosen or changed up to this
// moment.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforePost(db::TDataSet& d) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ O.DESCRICAO, KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(O.ID_OCORRENCIA_PAGAR) PERMISSAO_USUARIO\n"
      "  FROM KOLVA_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR"));
  q.ParamByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).SetValue(d.FieldValue(QStringLiteral("ID_OCORRENCIA_PAGAR")));
  q.Open();
  // Only a type that was found and answers 0 is refused here; a code with no row in
  // OCORRENCIA_PAGAR passes on to the next test.
  if (!q.IsEmpty() && q.Fields(1).AsInteger() == 0) {
    FocaCodigo();
    ui::Erro(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco() +
             QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + q.Fields(0).AsString() +
             QStringLiteral("\".  Por favor, verifique!"));
  }
  if (Vazio(d.FieldByName(QStringLiteral("COMPLEMENTO")))) {
    FocaCodigo();
    ui::Advertencia(QStringLiteral("Por Favor informe o Complemento!"));
  }
}

// Leaves in the list's Log_Kolva a one-line picture of the title, not of the occurrence just
// posted.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterPost(db::TDataSet&) {
  db::TDataSet& t = Titulo();
  // The explicit reference return matters: plain auto would return a copy of the field.
  auto f = [&](const char* n) -> db::TField& { return t.FieldByName(QString::fromLatin1(n)); };
  auto valor = [&](const char* n) { return rtl::FormatFloat(QStringLiteral("###,###,##0.00"), f(n).IsNull() ? 0.0 : f(n).AsFloat()); };
  Lista->Log_Kolva = QStringLiteral("Chave: ") + f("SEQUENCIAL_TITULO_PAGAR").AsString() + QStringLiteral("; Emissao: ") +
                     f("DATA_EMISSAO").AsString() + QStringLiteral("; Vencimento: ") + f("DATA_VENCIMENTO").AsString() +
                     QStringLiteral("; Valor: ") + valor("VALOR") + QStringLiteral("; Baixa: ") + f("DATA_BAIXA").AsString() +
                     QStringLiteral("; Valor Pago: ") + valor("VALOR_PAGO") + QStringLiteral("; Local de cobrança: ") +
                     f("CODIGO_EMPRESA_LOCAL").AsString();
}

// Refuses two kinds of deletion: occurrences generated by the fixed-day due date rule, and
// occurrences that update the title when they are not the latest of their kind.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforeDelete(db::TDataSet& d) {
  // All three signs must be present: a link to an entry note, origin "A" and a note that begins
  // with "(CVF)". A row that lacks one of them goes on to the order rule.
  if (!d.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).IsNull() &&
      d.FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("A") &&
      d.FieldByName(QStringLiteral("OBSERVACAO")).AsString().startsWith(QLatin1String("(CVF)")))
    ui::Erro(QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento em dias Fixo. "
                            "Por favor verifique."));
  db::TQuery atualiza;
  atualiza.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ NVL(O.ATUALIZA_TITULO, 0) FROM KOLVA_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR"));
  atualiza.ParamByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).SetValue(d.FieldValue(QStringLiteral("ID_OCORRENCIA_PAGAR")));
  atualiza.Open();
  // Types that do not update the title may be deleted in any order.
  if (atualiza.IsEmpty() || atualiza.Fields(0).AsInteger() != 1) return;
  db::TQuery ultima;
  // Asked of the server and not of the loaded rows, so occurrences recorded elsewhere since the
  // history was opened count too. Types without the flag are left out: with flagged ones at 10:00
  // and 10:05 and an unflagged one at 10:07, the one of 10:05 can go and the one of 10:00 cannot.
  ultima.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ MAX(H.DATA_CRIACAO) FROM KOLVA_FIN.HISTORICO_OCORRENCIA H, KOLVA_FIN.OCORRENCIA_PAGAR O\n"
      " WHERE O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR AND O.ATUALIZA_TITULO = 1\n"
      "   AND H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
  ultima.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(d.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  ultima.Open();
  const db::TField& maisNova = ultima.Fields(0);
  const db::TField& esta = d.FieldByName(QStringLiteral("DATA_CRIACAO"));
  // Compared to the second: the stored time is what both sides hold.
  auto segundos = [](double t) { return std::llround(t * 86400.0); };
  // MAX returns one row even when nothing matches, with a null that lets the deletion through.
  // Times are days as doubles, so they are turned into whole seconds first: 0.5 times 86400 is
  // 43200. A row without a creation time is refused as soon as a dated one exists.
  if (!maisNova.IsNull() && (esta.IsNull() || segundos(maisNova.AsDateTime()) != segundos(esta.AsDateTime())))
    ui::Erro(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser excluídas "
                            "de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser excluída."));
}

// Brings the title up to date after an occurrence was added or deleted, without writing to the
// database. It ends with the title in edit state and its main fields locked.
void TF_Titulo_Pagar_Detalhe::RecarregaTitulo() {
  db::TQuery& t = *Lista->Q_TituloPagar;
  // The title row as the server holds it now; copied into the list's row and taken as its saved state,
  // so that nothing is written back (the row's cache is cleared, no statement runs).
  auto trava = [this] {
    // Runs after success and after failure alike: the costs are reopened for the title, and the
    // title's main fields and buttons are disabled, so they cannot be changed once occurrences
    // have been handled.
    AbreDoTitulo(*Q_Custo_Titulo_Pagar);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{RG_Origem, DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBDateEdit2,
                                                                DBDateEdit3, DBEdit4, b_indice, DBEdit7, DBEdit2, b_Fornecedor})
      c->SetEnabled(false);
    lbEmissao->SetVisible(false);
    TabSheet6->SetTabVisible(false);
  };
  try {
    db::TQuery q;
    // VALOR_LIQUIDO and VALOR_ATUALIZADO come from the same call, so both columns receive the
    // value as of today on the server.
    q.SQL.SetText(QStringLiteral(
        "SELECT /*PRG #4043*/ T.*, E.CODIGO_ESPECIE,\n"
        "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_LIQUIDO,\n"
        "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_ATUALIZADO\n"
        "  FROM KOLVA_FIN.TITULO_PAGAR T\n"
        "  LEFT OUTER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
    q.Open();
    // If the server no longer returns the title, the list's row stays as it was.
    if (!q.IsEmpty()) {
      if (!Editando()) t.Edit();
      // Matched by name, not position: a column the list does not have is passed over, and so is a
      // read-only one.
      for (int i = 0; i < q.FieldCount(); ++i) {
        db::TField& origem = q.Fields(i);
        db::TField* destino = t.FindField(origem.FieldName());
        if (destino && !destino->ReadOnly) destino->SetValue(origem.Value());
      }
      // Post moves the copied values into the cache, and CommitUpdates then marks them as already
      // saved. The order cannot be swapped: values posted after the commit would count as pending
      // and be sent with the next save.
      t.Post();
      t.CommitUpdates();
    }
    if (!Editando()) t.Edit();
  } catch (...) {
    // The lock must hold even when the reload fails; the exception then goes on to the caller,
    // which skips its own remaining steps.
    trava();
    throw;
  }
  trava();
}
