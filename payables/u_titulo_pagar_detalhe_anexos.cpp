// The title payable editor's tab "Anexos": the title's attachments, stored with their bytes.
#include <QFile>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_anexos.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Builds the tab "Anexos" and runs its add, change, delete and open actions on the current title's
// attachments. The grid reads a cached dataset that leaves out the file contents; those are
// fetched by key when a file name is clicked. Adding or changing first stores a title that is
// still being inserted, because each attachment carries the title's key. With
// Lista->utiliza_devolucao at 1 the rows are handled here and handed to the attachment window
// through MainTable; otherwise that window's own record methods do the work. Each of these actions
// ends by opening the dataset again for the title.
void TF_Titulo_Pagar_Detalhe::MontaAbaAnexos() {
  Q_TituloPagarAnexos = Make<db::TQuery>();
  Q_TituloPagarAnexos->Name = QStringLiteral("Q_TituloPagarAnexos");
  // ARQUIVO is left out on purpose of the list: opening the tab reads names and descriptions, not
  // the bytes of every file.
  Q_TituloPagarAnexos->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ A.ID_TITULO_PAGAR_ANEXOS, A.SEQUENCIAL_TITULO_PAGAR, A.DESCRICAO, A.NOME_ARQUIVO\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS A\n"
      " WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
      " ORDER BY A.ID_TITULO_PAGAR_ANEXOS"));
  // Posted rows stay in memory until the updates are applied; the three statements of
  // UPD_TituloPagarAnexos then write them.
  Q_TituloPagarAnexos->CachedUpdates = true;
  UPD_TituloPagarAnexos = Make<db::TUpdateSQL>();
  UPD_TituloPagarAnexos->Name = QStringLiteral("UPD_TituloPagarAnexos");
  UPD_TituloPagarAnexos->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG #4044*/ INTO KOLVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)\n"
      "VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)"));
  // The key is itself in the SET list, so the row is found by its OLD_ value, the key as it was
  // fetched.
  UPD_TituloPagarAnexos->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #4044*/ KOLVA_FIN.TITULO_PAGAR_ANEXOS SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS,\n"
      "       SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO\n"
      " WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"));
  UPD_TituloPagarAnexos->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #4044*/ FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"));
  UPD_TituloPagarAnexos->DataSet = Q_TituloPagarAnexos;
  Q_TituloPagarAnexos->UpdateObject = UPD_TituloPagarAnexos;
  Q_TituloPagarAnexos->AfterInsert = [this](db::TDataSet& d) { Q_TituloPagarAnexosAfterInsert(d); };
  Q_TituloPagarAnexos->BeforePost = [this](db::TDataSet& d) { Q_TituloPagarAnexosBeforePost(d); };
  // Runs at each opening and uses two buttons that are made further down, so the dataset must not
  // be opened before this method has finished.
  Q_TituloPagarAnexos->AfterOpen = [this](db::TDataSet&) {
    const bool linha = !Q_TituloPagarAnexos->IsEmpty();
    B_ModificaAnexos->SetEnabled(linha);
    B_ExcluiAnexos->SetEnabled(linha);
  };
  DS_TituloPagarAnexos = Make<db::TDataSource>(Q_TituloPagarAnexos);

  QWidget* t = tabAnexos;
  auto botao = [&](const char* nome, const QString& texto, int x) {
    auto* b = new ui::TSpeedButton(t, QString::fromLatin1(nome), texto);
    b->SetBounds(x, 4, 90, 24);
    return b;
  };
  B_AdicionaAnexos = botao("B_AdicionaAnexos", QStringLiteral("&Adiciona"), 0);
  B_ModificaAnexos = botao("B_ModificaAnexos", QStringLiteral("&Modifica"), 92);
  B_ExcluiAnexos = botao("B_ExcluiAnexos", QStringLiteral("E&xclui   "), 184);
  B_AdicionaAnexos->OnClick = [this](ui::TObject* s) { B_AdicionaAnexosClick(s); };
  B_ModificaAnexos->OnClick = [this](ui::TObject* s) { B_ModificaAnexosClick(s); };
  B_ExcluiAnexos->OnClick = [this](ui::TObject* s) { B_ExcluiAnexosClick(s); };
  cxGridAnexosDBTV = new ui::TDBGrid(t, QStringLiteral("cxGridAnexosDBTV"));
  cxGridAnexosDBTV->SetBounds(0, 32, 990, 460);
  // The grid is for viewing; changes go through the attachment window, where the row gets its
  // file.
  cxGridAnexosDBTV->SetReadOnly(true);
  cxGridAnexosDBTV->Columns().Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 600);
  // This is the only column marked as a hyperlink, so the click handler below can ignore which
  // column it is given.
  cxGridAnexosDBTV->Columns().Add(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), 360)->Hyperlink = true;
  cxGridAnexosDBTV->SetDataSource(DS_TituloPagarAnexos);
  cxGridAnexosDBTV->OnHyperlinkClick = [this](ui::TColumn*) { cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(cxGridAnexosDBTV); };
  cxGridAnexosDBTV->OnDblClick = [this](ui::TObject* s) { B_ModificaAnexosClick(s); };
  PopupAnexos = new ui::TPopupMenu(this, QStringLiteral("PopupAnexos"));
  // The menu entries have shortcuts of their own, so each one tests its button first; otherwise
  // Ins or Ctrl+Del would still act while the button is disabled.
  PopupAnexos->Add(QStringLiteral("Adiciona2"), QStringLiteral("&Adiciona"), ui::TextToShortCut(QStringLiteral("Ins")),
                   [this](ui::TObject* s) { if (B_AdicionaAnexos->Enabled()) B_AdicionaAnexosClick(s); });
  PopupAnexos->Add(QStringLiteral("Modifica2"), QStringLiteral("&Modifica"), ui::TextToShortCut(QStringLiteral("Alt+Enter")),
                   [this](ui::TObject* s) { if (B_ModificaAnexos->Enabled()) B_ModificaAnexosClick(s); });
  PopupAnexos->Add(QStringLiteral("Exclui2"), QStringLiteral("&Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
                   [this](ui::TObject* s) { if (B_ExcluiAnexos->Enabled()) B_ExcluiAnexosClick(s); });
  cxGridAnexosDBTV->SetPopupMenu(PopupAnexos);
}

// Unlike the AfterOpen handler, this also copes with a closed dataset: Active is tested before
// IsEmpty, and a closed one counts as having no row.
void TF_Titulo_Pagar_Detalhe::HabilitaBotoesAnexos() {
  B_AdicionaAnexos->SetEnabled(true);
  const bool linha = Q_TituloPagarAnexos->Active() && !Q_TituloPagarAnexos->IsEmpty();
  B_ModificaAnexos->SetEnabled(linha);
  B_ExcluiAnexos->SetEnabled(linha);
}

void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (B_AdicionaAnexos->Enabled() && Editando()) {
    if (Lista->utiliza_devolucao == 1) {
      // The title must be in the database before a row that refers to it. The Insert that follows
      // fires Q_TituloPagarAnexosAfterInsert, which copies the title's key into the new
      // attachment.
      if (t.State() == db::TDataSetState::dsInsert) Gravar(t);
      Q_TituloPagarAnexos->Insert();
      F_Titulo_Pagar_Detalhe_Anexos->MainTable = Q_TituloPagarAnexos;
      F_Titulo_Pagar_Detalhe_Anexos->ShowModal();
    } else {
      if (t.State() == db::TDataSetState::dsInsert) {
        // The full save may leave the title out of editing, so it is put back before the
        // attachment window opens.
        Grava();
        if (!Editando()) t.Edit();
      }
      F_Titulo_Pagar_Detalhe_Anexos->NovoRegistro(Q_TituloPagarAnexos);
    }
  }
  // Reached even when nothing was added. With v_nota_entrada_fechado set, the title stays out of
  // editing.
  if (!v_nota_entrada_fechado && !Editando()) t.Edit();
  AbreDoTitulo(*Q_TituloPagarAnexos);
}

// Does nothing without a current row. A new title is stored first, as when adding, and is then put
// back into editing.
void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick(ui::TObject*) {
  if (!Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty()) return;
  db::TDataSet& t = Titulo();
  if (Lista->utiliza_devolucao == 1) {
    if (t.State() == db::TDataSetState::dsInsert) {
      Gravar(t);
      if (!Editando()) t.Edit();
    }
    Q_TituloPagarAnexos->Edit();
    F_Titulo_Pagar_Detalhe_Anexos->MainTable = Q_TituloPagarAnexos;
    F_Titulo_Pagar_Detalhe_Anexos->ShowModal();
  } else {
    if (t.State() == db::TDataSetState::dsInsert) {
      Grava();
      if (!Editando()) t.Edit();
    }
    F_Titulo_Pagar_Detalhe_Anexos->AlteraRegistro(Q_TituloPagarAnexos);
  }
  AbreDoTitulo(*Q_TituloPagarAnexos);
}

// The title is not saved first here, since the row to delete already belongs to it; only the way
// of deleting depends on the mode.
void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick(ui::TObject*) {
  if (!Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty()) return;
  if (Lista->utiliza_devolucao == 1) ExcluiNaDevolucao(*Q_TituloPagarAnexos);
  else F_Titulo_Pagar_Detalhe_Anexos->ExcluiRegistro(Q_TituloPagarAnexos);
  AbreDoTitulo(*Q_TituloPagarAnexos);
}

// The key is taken when the row is inserted, not when it is posted, so a cancelled insert leaves a
// gap in the numbers.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterInsert(db::TDataSet& d) {
  d.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_TITULO_PAGAR_ANEXOS")));
  d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(Titulo().FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
}

// An attachment needs both a file and a description; the file is tested first.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosBeforePost(db::TDataSet& d) {
  if (Vazio(d.FieldByName(QStringLiteral("NOME_ARQUIVO"))))
    ui::Erro(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."));
  if (Vazio(d.FieldByName(QStringLiteral("DESCRICAO"))))
    ui::Erro(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."));
}

void TF_Titulo_Pagar_Detalhe::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject*) {
  if (!Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty()) return;
  // A separate query fetches the bytes, so the grid's dataset keeps its current row.
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT NOME_ARQUIVO, ARQUIVO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS"));
  q.ParamByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).SetValue(Q_TituloPagarAnexos->FieldValue(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")));
  q.Open();
  // A row can be in the grid's cache without having been applied to the table; there are no stored
  // bytes to open then.
  if (q.IsEmpty()) throw rtl::Exception(QStringLiteral("O anexo não foi gravado ainda."));
  // Read by position: 0 is the name and 1 the bytes, in the order of the SELECT above.
  AbreArquivoAnexo(q.Fields(0).AsString(), q.Fields(1).Value().toBlob());
}
