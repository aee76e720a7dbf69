// The settlement window's pickers, "&Detalhes", and on the settled tab "&Modifica" (the accounts of one
// receipt row) and "Im&prime" (the notes of a conversion).
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_controles.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"
#include "receivables/u_rrelatorionotapromissoria.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// Null reads as 0, so a row without a value gives a key or code of 0 instead of an error.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// A receipt row in the shape of a work row, for the receipt row detail window.
QString SqlRecebimento(const QString& tabela, const QString& observacao, const QString& condicao) {
  // The three marks take the receipt table, the expression shown as its observation and the key
  // condition. The joins to the species and the four accounts are outer, so a receipt with an
  // empty account still comes back. The join to the title is inner, so a receipt whose title is
  // not found gives no row.
  return QStringLiteral(
             "SELECT /*PRG# 8005*/ R.*, %2 OBSERVACAO_RECEBIMENTO, T.CODIGO_CLIENTE, T.CODIGO_EMPENHO, T.CODIGO_EMPRESA,\n"
             "       T.CODIGO_INDICE, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.DESCONTO, T.VALOR,\n"
             "       T.CODIGO_REPRESENTANTE, T.ID_ESPECIE_COBRANCA, E.CODIGO_ESPECIE,\n"
             "       CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2,\n"
             "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,\n"
             "       NVL(R.ACRESCIMO1 + R.ACRESCIMO2,0) ACRESCIMOS, NVL(R.DESCONTO1 + R.DESCONTO2,0) DESCONTOS\n"
             "  FROM %1 R, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ESPECIE_TITULO E, KOLVA_FIS.CONTA_CONTABIL CA1,\n"
             "       KOLVA_FIS.CONTA_CONTABIL CA2, KOLVA_FIS.CONTA_CONTABIL CD1, KOLVA_FIS.CONTA_CONTABIL CD2\n"
             " WHERE T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
             "   AND E.SEQUENCIAL_ESPECIE_TITULO (+) = T.SEQUENCIAL_ESPECIE_TITULO\n"
             "   AND CA1.CODIGO_CONTA_CONTABIL (+) = R.CONTA_ACRESCIMO1\n"
             "   AND CA2.CODIGO_CONTA_CONTABIL (+) = R.CONTA_ACRESCIMO2\n"
             "   AND CD1.CODIGO_CONTA_CONTABIL (+) = R.CONTA_DESCONTO1\n"
             "   AND CD2.CODIGO_CONTA_CONTABIL (+) = R.CONTA_DESCONTO2\n"
             "   AND %3")
      .arg(tabela, observacao, condicao);
}

// The update writes the four account columns and nothing else, so amounts or notes changed in the
// dataset never reach the receipt table through this object. The same key condition serves the
// update and the delete; its :OLD_ parameters take the values the row had when it was read.
db::TUpdateSQL* Contas(TF_Recebimento_Titulo* w, const char* nome, const QString& tabela, const QString& chave) {
  auto* u = w->Make<db::TUpdateSQL>();
  u->Name = QString::fromLatin1(nome);
  u->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG# 8005*/ %1 SET CONTA_ACRESCIMO1 = :CONTA_ACRESCIMO1,\n"
                                      "  CONTA_ACRESCIMO2 = :CONTA_ACRESCIMO2, CONTA_DESCONTO1 = :CONTA_DESCONTO1,\n"
                                      "  CONTA_DESCONTO2 = :CONTA_DESCONTO2\n WHERE %2")
                           .arg(tabela, chave));
  u->DeleteSQL.SetText(QStringLiteral("DELETE /*PRG# 8005*/ FROM %1 WHERE %2").arg(tabela, chave));
  return u;
}

}  // namespace

// The controls wired here are dereferenced without a check, so the grids, buttons, edits and
// PopupMenu3 must exist before this runs.
void TF_Recebimento_Titulo::CriaAcoes() {
  // This table is addressed by movement and title together, because one bank movement can settle
  // several titles; the movement key alone would change the accounts of all of them. The other two
  // tables have a key of their own per row.
  Upd_Recebimento_Titulo2 =
      Contas(this, "Upd_Recebimento_Titulo2", QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO"),
             QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO\n"
                            "   AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER"));
  Upd_Recebimento_Titulo3 = Contas(this, "Upd_Recebimento_Titulo3", QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE"),
                                   QStringLiteral("ID_RECEBIMENTO_TITULO_CHEQUE = :OLD_ID_RECEBIMENTO_TITULO_CHEQUE"));
  Upd_Recebimento_Titulo4 = Contas(this, "Upd_Recebimento_Titulo4", QStringLiteral("KOLVA_FIN.RECEBIMENTO_FATURA"),
                                   QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA = :OLD_SEQUENCIAL_RECEBIMENTO_FATURA"));

  b_modifica_liq = new ui::TSpeedButton(SpeedButton2->parentWidget(), QStringLiteral("b_modifica_liq"));
  b_modifica_liq->SetCaption(QStringLiteral("&Modifica"));
  b_modifica_liq->SetBounds(670, 20, 70, 24);
  b_modifica_liq->SetEnabled(false);
  b_modifica_liq->OnClick = [this](ui::TObject* s) { b_modifica_liqClick(s); };
  // A double click obeys the button's enabled state, so enabling or disabling the button governs
  // both ways in.
  DBGrid2->OnDblClick = [this](ui::TObject* s) {
    if (b_modifica_liq->Enabled()) b_modifica_liqClick(s);
  };
  b_imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
  b_detalhes->OnClick = [this](ui::TObject* s) { b_detalhesClick(s); };
  b_cliente->OnClick = [this](ui::TObject* s) { b_clienteClick(s); };
  b_tipo_baixa->OnClick = [this](ui::TObject* s) { b_tipo_baixaClick(s); };
  // Marked rows are drawn in white text (on the selection colour).
  DBGrid1->OnGetRowColor = [](const ui::TGridRow& r, ui::TColor&, ui::TColor& fonte) {
    if (r.Selected()) fonte = ui::clWhite;
  };
  PopupMenu3->Add(QStringLiteral("ExecutaConsulta1"), QStringLiteral("Executa Consulta"), ui::TextToShortCut(QStringLiteral("F9")),
                  [this](ui::TObject*) {
                    // F9 presses the search button of the tab in view. On the pending tab it does
                    // nothing while that button is hidden or disabled.
                    if (PageControl1->ActivePage() == TS_Liquidados) b_pesquisa_liq->Click();
                    else if (b_pesquisa->Visible() && b_pesquisa->Enabled()) b_pesquisa->Click();
                  });
  PopupMenu3->Add(QStringLiteral("InsereTitulos1"), QStringLiteral("Insere Títulos"), ui::TextToShortCut(QStringLiteral("Ins")),
                  [this](ui::TObject*) {
                    // Ins runs the same handler as leaving the field, so a title can be fetched
                    // without moving the focus. It acts only for criterion 0 with Edit1 and
                    // criteria 1 and 4 with Edit4; for the others it does nothing.
                    const int i = ComboBox1->ItemIndex();
                    if (i == 0 && Edit1->Visible()) Edit1Exit(Edit1);
                    else if ((i == 1 || i == 4) && Edit4->Visible()) Edit4Exit(Edit4);
                  });
  Edit2->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
    if (k == ui::VK_F3 && b_cliente->Enabled()) {
      // Setting the key to 0 marks it as handled, so F3 goes no further than this edit.
      k = 0;
      b_clienteClick(b_cliente);
    }
  };
  Edit3->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
    if (k == ui::VK_F3 && b_tipo_baixa->Enabled()) {
      k = 0;
      b_tipo_baixaClick(b_tipo_baixa);
    }
  };
}

// Borrows Q_Recebimento_Titulo, which normally holds the work rows: it loads the one receipt row
// behind the current detail line, pairs it with the update object of its table, and opens the
// detail window on it. The query gets its own statement back on the way out.
void TF_Recebimento_Titulo::b_modifica_liqClick(ui::TObject*) {
  const TEntrada e = EntradaAtual();
  // Conversions are turned away here, which is why the default branch of the switch below stands
  // for cheques alone.
  if (e == TEntrada::Nenhuma || e == TEntrada::Conversao || !Q_Detalhe->Active() || Q_Detalhe->IsEmpty()) return;
  // What this key identifies depends on the entry: the receipt row itself for a direct receipt or
  // a cheque, but the bank movement for a receipt by bank, which therefore needs the title as
  // well.
  const double chave = Numero(Q_Detalhe->FieldByName(QStringLiteral("CHAVE_RECEBIMENTO")));
  // The cast to an integer keeps every digit of the key in the SQL text. Formatted as a double
  // with the default precision, 1234567 would become 1.23457e+06.
  const QString titulo = QString::number(static_cast<long long>(Numero(Q_Detalhe->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")))));
  const QString k = QString::number(static_cast<long long>(chave));
  QString sql;
  db::TUpdateSQL* upd = nullptr;
  switch (e) {
    case TEntrada::Direta:
      sql = SqlRecebimento(QStringLiteral("KOLVA_FIN.RECEBIMENTO_FATURA"), QStringLiteral("R.OBSERVACAO"),
                           QStringLiteral("R.SEQUENCIAL_RECEBIMENTO_FATURA = ") + k);
      upd = Upd_Recebimento_Titulo4;
      break;
    case TEntrada::Banco:
      sql = SqlRecebimento(QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO"), QStringLiteral("NULL"),
                           QStringLiteral("R.SEQUENCIAL_MOVIMENTO_BANCARIO = ") + k +
                               QStringLiteral("\n   AND R.SEQUENCIAL_TITULO_RECEBER = ") + titulo);
      upd = Upd_Recebimento_Titulo2;
      break;
    default:
      sql = SqlRecebimento(QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE"), QStringLiteral("NULL"),
                           QStringLiteral("R.ID_RECEBIMENTO_TITULO_CHEQUE = ") + k);
      upd = Upd_Recebimento_Titulo3;
      break;
  }
  db::TQuery& q = *Q_Recebimento_Titulo;
  // The detail window edits the receipt row in the place of a work row.
  struct Restaura {
    TF_Recebimento_Titulo* w;
    // Runs on every way out, including the return on an empty result and an exception. Without it
    // the next settlement would find the receipt statement and its update object in place of those
    // for the work rows. As it is declared before libera, it is destroyed after it, so the detail
    // window is gone before its query closes.
    ~Restaura() {
      w->Q_Recebimento_Titulo->Close();
      w->Q_Recebimento_Titulo->SQL.SetText(w->sql_anterior);
      w->Q_Recebimento_Titulo->UpdateObject = w->Upd_Recebimento_Titulo;
    }
  } restaura{this};
  q.Close();
  q.SQL.SetText(sql);
  // The update object and the query are linked in both directions before the query opens. The pair
  // must match the table chosen in the switch, since the :OLD_ keys are looked up among that
  // table's columns.
  upd->DataSet = &q;
  q.UpdateObject = upd;
  q.Open();
  if (q.IsEmpty()) return;
  auto* detalhe = ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this);
  F_Recebimento_Titulo_Banco_Detalhe = detalhe;
  struct Libera {
    TF_Recebimento_Titulo_Banco_Detalhe* d;
    ~Libera() {
      // The global is cleared only if it still points to this window, so another instance set
      // meanwhile is left alone.
      if (F_Recebimento_Titulo_Banco_Detalhe == d) F_Recebimento_Titulo_Banco_Detalhe = nullptr;
      delete d;
    }
  } libera{detalhe};
  // Set before the row is handed over, and in line with the update objects, which store only the
  // accounts.
  detalhe->somente_contas = true;
  // The memo shows the receipt's observation where the table has one; it is not written back.
  detalhe->DBMemo1->SetDataField(QStringLiteral("OBSERVACAO_RECEBIMENTO"));
  detalhe->AlteraRegistro(&q);
  // The detail rows were read before the edit, so they are read again whether or not anything was
  // changed.
  Q_Detalhe->Close();
  Q_Detalhe->Open();
}

// Collects the destination titles of the current conversion into list 0 and then previews the
// promissory notes. The list is emptied first, so keys of an earlier print do not mix with these.
void TF_Recebimento_Titulo::B_ImprimeClick(ui::TObject*) {
  if (EntradaAtual() != TEntrada::Conversao) return;
  LimpaClausulaIn(0);
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("select i.sequencial_titulo_destino sequencial from kolva_fin.item_conversao_receber i \n"
                               " where i.sequencial_conversao = :sequencial_conversao \n"
                               "   and i.sequencial_titulo_destino is not null"));
  // For a conversion entry this column of Q_Baixa carries the conversion's key, despite its name.
  q.ParamByName(QStringLiteral("sequencial_conversao")).SetAsFloat(Numero(Q_Baixa->FieldByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA"))));
  q.Open();
  std::vector<rtl::Variant> chaves;
  for (q.First(); !q.Eof(); q.Next()) chaves.emplace_back(q.Fields(0).AsFloat());
  InsereClausulaIn(0, chaves);
  TF_RRelatorioNotaPromissoria relatorio;
  // Closed and opened again so that the report's query runs after the list is filled, even if it
  // was already open.
  relatorio.Q_Relatorio->Close();
  relatorio.Q_Relatorio->Open();
  relatorio.Preview();
}

void TF_Recebimento_Titulo::b_detalhesClick(ui::TObject*) {
  if (PageControl1->ActivePage() != TS_Pendentes || !Q_Titulo_Aberto->Active() || Q_Titulo_Aberto->IsEmpty()) return;
  TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(this);
  struct Libera {
    // Frees the list through its global pointer, also when the title is not found and the method
    // returns early. The local pointers lista and titulo are invalid from then on.
    ~Libera() { ui::FreeAndNil(F_Titulo_Receber_Novo); }
  } libera;
  lista->AbreTitulo(Numero(Q_Titulo_Aberto->FieldByName(QStringLiteral("CODIGO_EMPRESA"))),
                    Numero(Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))));
  if (lista->Q_Titulo_Receber->IsEmpty()) return;
  TF_Titulo_Receber_Novo_Detalhe* titulo = &lista->Janela();
  // Everything is disabled for viewing, then the exit button alone is enabled again; in the
  // reverse order the user would have no button to leave with. The controls are restored once
  // ConsultaRegistro returns.
  HabilitaControles(titulo, false);
  titulo->B_Sair->SetEnabled(true);
  titulo->ConsultaRegistro(lista->Q_Titulo_Receber);
  HabilitaControles(titulo, true);
}

void TF_Recebimento_Titulo::b_clienteClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  if (Edit2->CanFocus()) Edit2->SetFocus();
  // Criterion 2 searches customers and any other one representatives. Both statements return name,
  // code and trade name in the same order, so one call serves either.
  const QString sql =
      ComboBox1->ItemIndex() == 2
          ? QStringLiteral("SELECT razao_social \"Razão Social\", codigo_cliente \"Código\", nome_fantazia \"Fantasia\" "
                           "FROM KOLVA_FIN.Cliente")
          : QStringLiteral("SELECT razao_social \"Razão Social\", codigo_representante \"Código\", nome_fantasia \"Fantasia\" "
                           "FROM KOLVA_FIN.Representante");
  rtl::Variant escolha;
  F_PesquisaGlobal2->Open(sql, 2, escolha);
  if (escolha.isNull()) return;
  Edit2->SetText(escolha.toString());
  // Called directly so that the chosen code is processed at once, just as if it had been typed and
  // the field left.
  Edit2Exit(Edit2);
}

void TF_Recebimento_Titulo::b_tipo_baixaClick(ui::TObject*) {
  if (!F_PesquisaGlobal) return;
  if (Edit3->CanFocus()) Edit3->SetFocus();
  // Offers only receivable kinds of the six listed types that the database permits to the current
  // user. If nothing is chosen, the field keeps its old code and Edit3Exit does not run.
  const rtl::Variant escolha = recebimento::EscolhaNaLista(QStringLiteral(
      "SELECT Descricao \"Descrição\", Codigo_Tipo_Baixa \"Código\", \n"
      "       DECODE(Tipo,'C', 'Cheque Pré-Datado', 'B', 'Banco', 'N', 'Cancelamento', 'F', 'Desconto Folha', 'D', 'A Vista', "
      "'V', 'Conversão', '') \"Tipo\" \n"
      "  FROM KOLVA_FIN.Tipo_Baixa\n WHERE Descricao like :wordsearch\n"
      "   AND Tipo IN ('C', 'B', 'N', 'F', 'D', 'V')\n   AND RECEBER = 1\n"
      "   AND kolva_fin.pkg_tipo_baixa.permissao_usuario(codigo_tipo_baixa) = 1\n ORDER BY 1"),
      2, true);
  if (escolha.isNull()) return;
  Edit3->SetText(escolha.toString());
  Edit3Exit(Edit3);
}
