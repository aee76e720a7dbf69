// The contract window's attachments tab: the list of stored files, add, change and delete through the
// attachment window, and a click on a name to open a copy of the file.
#include <memory>

#include "contracts/u_anexos_contrato.h"
#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "core/u_kolva_sys.h"
#include "platform/rtl/exceptions.h"

void TF_Contrato_Detalhe::CriaAnexos() {
  Q_Anexos = Make<db::TQuery>();
  Q_Anexos->Name = QStringLiteral("Q_Anexos");
  Q_Anexos->SQL.SetText(QStringLiteral("SELECT * FROM KOLVA_FIN.ANEXOS_CONTRATO\nWHERE ID_CONTRATO = :ID_CONTRATO"));
  Q_Anexos->CachedUpdates = true;
  UPD_Anexos = new db::TUpdateSQL;
  UPD_Anexos->Name = QStringLiteral("UPD_Anexos");
  UPD_Anexos->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_FIN.ANEXOS_CONTRATO SET OBSERVACAO = :OBSERVACAO WHERE ID_ANEXO = :OLD_ID_ANEXO"));
  UPD_Anexos->InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.ANEXOS_CONTRATO (ID_ANEXO, ID_CONTRATO, NOME_ARQUIVO, OBSERVACAO, ARQUIVO)\n"
      "VALUES (:ID_ANEXO, :ID_CONTRATO, :NOME_ARQUIVO, :OBSERVACAO, :ARQUIVO)"));
  UPD_Anexos->DeleteSQL.SetText(QStringLiteral("DELETE FROM KOLVA_FIN.ANEXOS_CONTRATO WHERE ID_ANEXO = :OLD_ID_ANEXO"));
  Q_Anexos->UpdateObject = UPD_Anexos;
  UPD_Anexos->DataSet = Q_Anexos;
  Q_Anexos->BeforeOpen = [this](db::TDataSet& d) { Q_AnexosBeforeOpen(d); };
  Q_Anexos->AfterInsert = [this](db::TDataSet& d) { Q_AnexosAfterInsert(d); };
  DS_Anexos = Make<db::TDataSource>(Q_Anexos);

  CXG_AnexosDBTV = new ui::TcxGrid(TBS_Anexos, QStringLiteral("CXG_AnexosDBTV"));
  CXG_AnexosDBTV->SetBounds(0, 0, 840, 380);
  CXG_AnexosDBTV->SetDataSource(DS_Anexos);
  CXG_AnexosDBTV->SetReadOnly(true);
  CXG_AnexosDBTV->Options.dgRowSelect = true;
  CXG_AnexosDBTV->Columns().Add(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Nome Arquivo"), 260);   // one click opens it
  CXG_AnexosDBTV->Columns().Add(QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), 560);
  CXG_AnexosDBTV->OnCellClick = [this](ui::TColumn* c) {
    if (c && c->FieldName == QLatin1String("NOME_ARQUIVO")) CXG_AnexosDBTVNomeArquivoPropertiesStartClick(CXG_AnexosDBTV);
  };
  B_AddAnexo = new ui::TSpeedButton(TBS_Anexos, QStringLiteral("B_AddAnexo"), QStringLiteral("+"));
  B_AddAnexo->SetHint(QStringLiteral("Adiciona"));
  B_ModAnexo = new ui::TSpeedButton(TBS_Anexos, QStringLiteral("B_ModAnexo"), QStringLiteral("..."));
  B_ModAnexo->SetHint(QStringLiteral("Altera"));
  B_ExcluiAnexo = new ui::TSpeedButton(TBS_Anexos, QStringLiteral("B_ExcluiAnexo"), QStringLiteral("-"));
  B_ExcluiAnexo->SetHint(QStringLiteral("Exclui"));
  int y = 0;
  for (ui::TSpeedButton* b : {B_AddAnexo, B_ModAnexo, B_ExcluiAnexo}) {
    b->SetBounds(848, y, 36, 36);
    y += 40;
  }
  B_AddAnexo->OnClick = [this](ui::TObject* s) { B_AddAnexoClick(s); };
  B_ModAnexo->OnClick = [this](ui::TObject* s) { B_ModAnexoClick(s); };
  B_ExcluiAnexo->OnClick = [this](ui::TObject* s) { B_ExcluiAnexoClick(s); };
}

void TF_Contrato_Detalhe::Q_AnexosBeforeOpen(db::TDataSet&) {
  Q_Anexos->ParamByName(QStringLiteral("ID_CONTRATO"))
      .SetValue(Contrato().Active() ? Contrato().FieldValue(QStringLiteral("ID_CONTRATO")) : rtl::Variant());
}

void TF_Contrato_Detalhe::Q_AnexosAfterInsert(db::TDataSet& d) {
  d.FieldByName(QStringLiteral("ID_ANEXO")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_ANEXOS_CONTRATO")));
  d.FieldByName(QStringLiteral("ID_CONTRATO")).SetValue(Contrato().FieldValue(QStringLiteral("ID_CONTRATO")));
}

void TF_Contrato_Detalhe::AbreAnexos() {
  Q_Anexos->Close();
  Q_Anexos->Open();
}

namespace {

// The attachment window for one operation: the global is cleared before the window goes, and the
// attachments are read again whatever happened.
struct JanelaAnexo {
  TF_Contrato_Detalhe* contrato;
  std::unique_ptr<TF_AnexosContrato> janela;
  explicit JanelaAnexo(TF_Contrato_Detalhe* c) : contrato(c), janela(std::make_unique<TF_AnexosContrato>(c)) {
    F_AnexosContrato = janela.get();
  }
  ~JanelaAnexo() {
    F_AnexosContrato = nullptr;
    janela.reset();
    try {
      contrato->AbreAnexos();
    } catch (...) {
    }
  }
};

}  // namespace

void TF_Contrato_Detalhe::B_AddAnexoClick(ui::TObject*) {
  // The contract must exist in the database before a file can point at it.
  if (::Editando(Contrato())) {
    Grava();
    Contrato().Edit();
  }
  JanelaAnexo j(this);
  j.janela->NovoRegistro(Q_Anexos);
}

void TF_Contrato_Detalhe::B_ModAnexoClick(ui::TObject*) {
  if (!Q_Anexos->Active() || Q_Anexos->IsEmpty()) return;
  JanelaAnexo j(this);
  j.janela->AlteraRegistro(Q_Anexos);
}

void TF_Contrato_Detalhe::B_ExcluiAnexoClick(ui::TObject*) {
  if (!Q_Anexos->Active() || Q_Anexos->IsEmpty()) return;
  JanelaAnexo j(this);
  j.janela->ExcluiRegistro(Q_Anexos);
}

void TF_Contrato_Detalhe::CXG_AnexosDBTVNomeArquivoPropertiesStartClick(ui::TObject*) {
  if (!Q_Anexos->Active() || Q_Anexos->IsEmpty()) return;
  // A copy of the stored file under its stored name in the user's private temporary folder; the
  // name never chooses the folder.
  AbreAnexo(Q_Anexos->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(),
            Q_Anexos->FieldValue(QStringLiteral("ARQUIVO")).toBlob());
}
