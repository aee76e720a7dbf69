// The title window's tab "Serasa/PEFIN": the titles listed with this one in its negative-credit item
// and the slip of that item, issued for a temporary title that the server creates for it.
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

void TF_Titulo_Receber_Novo_Detalhe::CriaAbaSerasa() {
  // The queries are only prepared here; AbreSerasa gives them the title and opens them.
  Q_OrigemSerasa = Make<db::TQuery>();
  Q_OrigemSerasa->Name = QStringLiteral("Q_OrigemSerasa");
  // The inner query finds the items of type 'B' that contain this title, and the outer one lists
  // all titles of those items, this one included. If an item holds titles 10 and 11, opening
  // either shows both.
  Q_OrigemSerasa->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER, I.DESCRICAO DESCRICAO_INDICE, E.CODIGO_ESPECIE,\n"
      "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR\n"
      "  FROM KOLVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.INDICE I, KOLVA_FIN.ESPECIE_TITULO E\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER AND I.CODIGO_INDICE(+) = T.CODIGO_INDICE\n"
      "   AND E.SEQUENCIAL_ESPECIE_TITULO(+) = T.SEQUENCIAL_ESPECIE_TITULO\n"
      "   AND D.ID_SERASA_PEFIN_ITEM IN (SELECT X.ID_SERASA_PEFIN_ITEM FROM KOLVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO X, KOLVA_FIN.SERASA_PEFIN_ITEM IT\n"
      "                                   WHERE IT.ID_SERASA_PEFIN_ITEM = X.ID_SERASA_PEFIN_ITEM AND IT.INDICADOR_TIPO_COMUNICADO = 'B'\n"
      "                                     AND X.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)\n"
      " ORDER BY T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER"));
  DS_OrigemSerasa = Make<db::TDataSource>(Q_OrigemSerasa);
  Q_BoletoSerasa = Make<db::TQuery>();
  Q_BoletoSerasa->Name = QStringLiteral("Q_BoletoSerasa");
  // The outer join keeps an item that has no batch row. Its closing date, closing user and batch
  // number are then null, and the slip button treats it as not closed.
  Q_BoletoSerasa->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4050*/ IT.CODIGO_EMPRESA, IT.DATA_EMISSAO, IT.DATA_VENCIMENTO, IT.VALOR_BOLETO, IT.ID_ESPECIE_COBRANCA,\n"
      "       IT.ID_SERASA_PEFIN_ITEM, IT.SEQUENCIAL_TITULO_GERADO, IT.NUMERO_TITULO, IT.NUMERO_TITULO_BANCO, IT.DATA_BASE,\n"
      "       P.DATA_FECHAMENTO, P.USUARIO_FECHAMENTO, P.NUMERO_REMESSA\n"
      "  FROM KOLVA_FIN.SERASA_PEFIN_ITEM IT, KOLVA_FIN.SERASA_PEFIN P, KOLVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D\n"
      " WHERE P.ID_SERASA_PEFIN(+) = IT.ID_SERASA_PEFIN AND D.ID_SERASA_PEFIN_ITEM = IT.ID_SERASA_PEFIN_ITEM\n"
      "   AND IT.INDICADOR_TIPO_COMUNICADO = 'B' AND D.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
  // Changes stay in memory until ApplyUpdates sends them through the update statement below, so
  // the slip handler can apply or drop them together with its transaction.
  Q_BoletoSerasa->CachedUpdates = true;
  Upd_BoletoSerasa = Make<db::TUpdateSQL>();
  Upd_BoletoSerasa->Name = QStringLiteral("Upd_BoletoSerasa");
  // Writes to the item table alone; the batch columns of the query are for display. The OLD_
  // parameter carries the key as it was read, which finds the row whatever the current values are.
  Upd_BoletoSerasa->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #4050*/ KOLVA_FIN.SERASA_PEFIN_ITEM SET CODIGO_EMPRESA = :CODIGO_EMPRESA, DATA_EMISSAO = :DATA_EMISSAO,\n"
      "  DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR_BOLETO = :VALOR_BOLETO, ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA,\n"
      "  SEQUENCIAL_TITULO_GERADO = :SEQUENCIAL_TITULO_GERADO, NUMERO_TITULO = :NUMERO_TITULO,\n"
      "  NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO, DATA_BASE = :DATA_BASE\n"
      " WHERE ID_SERASA_PEFIN_ITEM = :OLD_ID_SERASA_PEFIN_ITEM"));
  Q_BoletoSerasa->UpdateObject = Upd_BoletoSerasa;
  // Set after each opening, when the fields of the result are there to receive the format.
  Q_BoletoSerasa->AfterOpen = [](db::TDataSet& d) {
    d.FieldByName(QStringLiteral("VALOR_BOLETO")).DisplayFormat = QStringLiteral(",0.00");
  };
  DS_BoletoSerasa = Make<db::TDataSource>(Q_BoletoSerasa);
  QWidget* t = TabSerasa;
  grdOrigemSerasa = new ui::TDBGrid(t, QStringLiteral("grdOrigemSerasa"));
  grdOrigemSerasa->SetBounds(0, 0, 990, 170);
  grdOrigemSerasa->SetDataSource(DS_OrigemSerasa);
  grdOrigemSerasa->SetReadOnly(true);
  // The titles of the listing, with the sum of their values.
  const struct {
    const char* campo;
    const char* titulo;
  } origem[] = {{"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_RECEBER", "Chave"}, {"DESCRICAO_INDICE", "Moeda"},
                {"CODIGO_ESPECIE", "Espécie"}, {"NUMERO_TITULO", "Número Título"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}};
  for (const auto& c : origem) grdOrigemSerasa->Columns().Add(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
  // The column is looked up by its field name, so this has to follow the loop that adds the
  // columns.
  grdOrigemSerasa->Columns().ByField(QStringLiteral("VALOR"))->FooterKind = ui::TColumn::skSum;
  grdOrigemSerasa->SetShowFooter(true);
  grdBoletoSerasa = new ui::TDBGrid(t, QStringLiteral("grdBoletoSerasa"));
  grdBoletoSerasa->SetBounds(0, 176, 880, 170);
  grdBoletoSerasa->SetDataSource(DS_BoletoSerasa);
  grdBoletoSerasa->SetReadOnly(true);
  const struct {
    const char* campo;
    const char* titulo;
  } destino[] = {{"CODIGO_EMPRESA", "Empresa"}, {"NUMERO_TITULO", "Número Título"}, {"NUMERO_TITULO_BANCO", "Número Título Banco"},
                 {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR_BOLETO", "Valor"}};
  for (const auto& c : destino) grdBoletoSerasa->Columns().Add(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
  btnVisualizaBoletoSerasa = new ui::TSpeedButton(t, QStringLiteral("btnVisualizaBoletoSerasa"), QStringLiteral("Visualiza"));
  btnVisualizaBoletoSerasa->SetBounds(886, 176, 100, 30);
  btnVisualizaBoletoSerasa->OnClick = [this](ui::TObject* s) { btnVisualizaBoletoSerasaClick(s); };
}

void TF_Titulo_Receber_Novo_Detalhe::AbreSerasa() {
  // Both queries depend on the same title key, and each is closed before its parameter changes so
  // that it runs again for the current title.
  const rtl::Variant chave = Titulo().FieldValue(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
  for (db::TQuery* q : {Q_OrigemSerasa, Q_BoletoSerasa}) {
    q->Close();
    q->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(chave);
    q->Open();
  }
  // The slip can be requested only when the title belongs to an item found by the query.
  btnVisualizaBoletoSerasa->SetEnabled(!Q_BoletoSerasa->IsEmpty());
}

void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoSerasaClick(ui::TObject*) {
  // Checks the state again, so a call that does not come from an enabled button has no effect
  // either.
  if (!btnVisualizaBoletoSerasa->Enabled() || !Q_BoletoSerasa->Active() || Q_BoletoSerasa->IsEmpty()) return;
  db::TQuery& b = *Q_BoletoSerasa;
  // The batch counts as open only when both the closing date and the closing user are empty;
  // either one filled in lets the slip through.
  if (Vazio(b.FieldByName(QStringLiteral("DATA_FECHAMENTO"))) && Vazio(b.FieldByName(QStringLiteral("USUARIO_FECHAMENTO"))))
    ErroAborta(QStringLiteral("Atenção! Não é possivel visualizar o boleto pois a remessa ") +
               b.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsString() + QStringLiteral(" ainda não foi fechada. Por favor, verifique!"));
  // Copied now because the query is closed and reopened below, and the clean-up after an error
  // needs the item whatever state the query is in.
  const rtl::Variant item = b.FieldValue(QStringLiteral("ID_SERASA_PEFIN_ITEM"));
  const rtl::Variant dataBase = b.FieldValue(QStringLiteral("DATA_BASE"));
  db::TDatabase& base = Lista->Q_Titulo_Receber->Database();
  auto executa = [](const QString& sql, const rtl::Variant& i) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ParamByName(QStringLiteral("p_id_serasa_pefin_item")).SetValue(i);
    q.ExecSQL();
  };
  // Removes the temporary title and its mark on the item.
  auto removeTemporario = [&] {
    // The title goes first because its key is read from the item; clearing the item first would
    // leave nothing to find. Once the item is cleared, a second call matches no title and deletes
    // nothing.
    executa(QStringLiteral("BEGIN /*PRG #4050*/\n"
                           "  DELETE FROM kolva_fin.titulo_receber WHERE sequencial_titulo_receber =\n"
                           "    (SELECT sequencial_titulo_gerado FROM kolva_fin.serasa_pefin_item WHERE id_serasa_pefin_item = :p_id_serasa_pefin_item);\n"
                           "  UPDATE kolva_fin.serasa_pefin_item SET sequencial_titulo_gerado = NULL\n"
                           "   WHERE id_serasa_pefin_item = :p_id_serasa_pefin_item;\n"
                           "END;"),
            item);
  };
  if (!base.InTransaction()) base.StartTransaction();
  bool criado = false;
  try {
    // The block commits by itself, so the temporary title is already permanent when the slip is
    // issued. A rollback can no longer remove it, which is why it is deleted explicitly.
    executa(QStringLiteral("DECLARE\n  sequencial_titulo_gerado NUMBER;\nBEGIN /*PRG #4050*/\n"
                           "  sequencial_titulo_gerado := kolva_fin.pkg_serasa_pefin_item.gera_boleto_pefin(:p_id_serasa_pefin_item);\n"
                           "  commit;\nEND;"),
            item);
    // Set only after the server call has succeeded; if that call fails, the handler below has no
    // temporary title to remove.
    criado = true;
    // Read again to get the key of the title that the server has just written on the item.
    b.Close();
    b.Open();
    // Group 10 is emptied before the temporary title's key goes in, and both steps come before the
    // slip service is called.
    LimpaClausulaIn(10);
    InsereClausulaIn(10, rtl::Variant(b.FieldByName(QStringLiteral("sequencial_titulo_gerado")).AsFloat()));
    ServicosCobranca().GerarBoletoSerasa(this, Titulo().FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat(), item.toFloat(),
                                         dataBase.toDateTime(), ImpressaoBoletoPelaTelaTituloReceber);
    // The deletion and the cached changes are committed together. CommitUpdates comes last, so the
    // pending changes are forgotten only after the database has kept them.
    removeTemporario();
    b.ApplyUpdates();
    if (base.InTransaction()) base.Commit();
    b.CommitUpdates();
  } catch (...) {
    // Undoes the open work first, including a deletion that had run but was not committed; the
    // temporary title is then still there for the clean-up below.
    if (base.InTransaction()) base.Rollback();
    b.CancelUpdates();
    // The server committed the temporary title: it goes on failure too.
    if (criado) {
      try {
        removeTemporario();
        if (base.InTransaction()) base.Commit();
      } catch (...) {
        // A failure of the clean-up is not reported, so the caller still receives the error that
        // stopped the slip.
        if (base.InTransaction()) base.Rollback();
      }
    }
    throw;
  }
  // Reached on success only: both grids are read again and show the item without its temporary
  // title.
  AbreSerasa();
}
