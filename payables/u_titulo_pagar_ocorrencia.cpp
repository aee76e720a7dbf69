// The occurrence windows of a title payable and the due dates of its entry invoice.
#include "payables/u_titulo_pagar_ocorrencia.h"

#include <cmath>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Serves three windows around a title payable: occurrence entry, a read-only note and the titles
// of an entry invoice. The entry window edits the editor's Q_HistoricoOcorrencia directly; a code
// typed or picked by search ends in DBEdit1Exit, which checks the user's permission, sets up the
// complement box and fills in the description. The complement box is not bound to the dataset, so
// AdrockMaskEdit1Change carries its text to COMPLEMENTO. The invoice window runs its query again
// each time it is shown. Each window has a global pointer, which its destructor clears.
TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;
TF_Titulo_Pagar_Ocorrencia* F_Titulo_Pagar_Ocorrencia = nullptr;
TF_Titulo_Pagar_Vencimentos_Notas_Entrada* F_Titulo_Pagar_Vencimentos_Notas_Entrada = nullptr;

// ---- Occurrence entry ----

TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* editor)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia")), Editor(editor) {
  SetCaption(QStringLiteral("Detalhes Ocorrências"));
  resize(560, 320);
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  db::TDataSource* ds = editor->DS_HistoricoOcorrencia;
  auto rotulo = [this](const QString& t, int x, int y) {
    auto* l = new ui::TLabel(this, QString(), t);
    l->SetBounds(x, y, 120, 16);
  };
  rotulo(QStringLiteral("Data"), 8, 48);
  AdrockDBDateTimeEdit1 = Campo<ui::TDBDateEdit>(this, QStringLiteral("AdrockDBDateTimeEdit1"), ds, QStringLiteral("DATA"), 8, 64, 100);
  rotulo(QStringLiteral("Ocorrência"), 116, 48);
  DBEdit1 = Campo<ui::TDBEdit>(this, QStringLiteral("DBEdit1"), ds, QStringLiteral("ID_OCORRENCIA_PAGAR"), 116, 64, 70);
  b_ocorrencia = new ui::TSpeedButton(this, QStringLiteral("b_ocorrencia"), QStringLiteral("..."));
  b_ocorrencia->SetBounds(188, 64, 24, 24);
  DBEdit1->SetLookupButton(b_ocorrencia);
  b_ocorrencia->OnClick = [this](ui::TObject* s) { b_ocorrenciaClick(s); };
  DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
  // Shows DESCRICAO_OCORRENCIA, which DBEdit1Exit writes after looking up the code.
  DBText3 = new ui::TDBText(this, QStringLiteral("DBText3"));
  DBText3->SetDataSource(ds);
  DBText3->SetDataField(QStringLiteral("DESCRICAO_OCORRENCIA"));
  DBText3->SetBounds(218, 68, 320, 20);
  rotulo(QStringLiteral("Complemento"), 8, 96);
  // Left unbound because its mask, colour and enabled state depend on the occurrence chosen.
  AdrockMaskEdit1 = new ui::TMaskEdit(this, QStringLiteral("AdrockMaskEdit1"));
  AdrockMaskEdit1->SetBounds(8, 112, 200, 24);
  AdrockMaskEdit1->OnChange = [this](ui::TObject* s) { AdrockMaskEdit1Change(s); };
  rotulo(QStringLiteral("Observação"), 8, 144);
  DBMemo1 = Campo<ui::TDBMemo>(this, QStringLiteral("DBMemo1"), ds, QStringLiteral("OBSERVACAO"), 8, 160, 530, 140);
  DBMemo1->SetMaxLength(1024);
}

TF_Titulo_Pagar_Detalhe_Ocorrencia::~TF_Titulo_Pagar_Detalhe_Ocorrencia() {
  BeforeDestruction();
  // The pointer is cleared only if it still refers to this window, so another instance registered
  // there is kept.
  if (F_Titulo_Pagar_Detalhe_Ocorrencia == this) F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow(ui::TObject* Sender) {
  FirstTabField = AdrockDBDateTimeEdit1;
  TF_DetailGrid2::FormShow(Sender);
  db::TDataSet& d = *Editor->Q_HistoricoOcorrencia;
  // The date comes from the server, not from the workstation, and floor drops the time of day:
  // 45000.75 becomes 45000. The box is disabled below, so the user cannot change it.
  if (Editando(d)) d.FieldByName(QStringLiteral("DATA")).SetAsDateTime(std::floor(DataHoraServidor()));
  AdrockDBDateTimeEdit1->SetEnabled(false);
  AdrockMaskEdit1->SetEditMask(QString());
  AdrockMaskEdit1->Clear();
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClick(ui::TObject* Sender) {
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick(ui::TObject*) {
  if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  F_PesquisaGlobal->Query.Close();
  // The search window is a shared global, so its SQL and options are set before each use. Only
  // occurrences the user is permitted to use are offered.
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ O.DESCRICAO \"Descrição\", O.ID_OCORRENCIA_PAGAR \"Código\" FROM KOLVA_FIN.OCORRENCIA_PAGAR O\n"
      " WHERE UPPER(O.DESCRICAO) LIKE UPPER(:WordSearch)\n"
      "   AND KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(O.ID_OCORRENCIA_PAGAR) = 1\n"
      " ORDER BY O.DESCRICAO"));
  // Column 2 of the SELECT is the code; it is the value stored in ID_OCORRENCIA_PAGAR below.
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant escolha;
  F_PesquisaGlobal->Open(escolha);
  // No choice leaves the record untouched.
  if (escolha.isNull()) return;
  db::TDataSet& d = *Editor->Q_HistoricoOcorrencia;
  if (!Editando(d)) d.Edit();
  d.FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).SetValue(escolha);
  // Writing the field from code does not leave the edit box, so the exit handler is called by hand
  // to load the description and complement.
  DBEdit1Exit(DBEdit1);
}

// Looks up the code in the current record and adapts the window to it. Outside editing it does
// nothing, so merely passing through the box changes no record.
void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit(ui::TObject*) {
  db::TDataSet& d = *Editor->Q_HistoricoOcorrencia;
  if (!Editando(d)) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ O.DESCRICAO, O.TIPO_COMPLEMENTO, O.CAMPO_MODIFICACAO, NVL(O.COMPLEMENTO, 0) COMPLEMENTO,\n"
      "       KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(O.ID_OCORRENCIA_PAGAR) PERMISSAO\n"
      "  FROM KOLVA_FIN.OCORRENCIA_PAGAR O WHERE O.ID_OCORRENCIA_PAGAR = :ID"));
  // An empty code matches no row, since a comparison with null is never true in SQL; it ends like
  // an unknown code, with a blank description.
  q.ParamByName(QStringLiteral("ID")).SetValue(d.FieldValue(QStringLiteral("ID_OCORRENCIA_PAGAR")));
  q.Open();
  QString descricao;
  db::TField& complemento = d.FieldByName(QStringLiteral("COMPLEMENTO"));
  if (!q.IsEmpty()) {
    descricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    AdrockMaskEdit1->SetEditMask(QString());
    // Checked here although the search already filters by permission, because a code can also be
    // typed straight into the box.
    if (q.FieldByName(QStringLiteral("PERMISSAO")).AsInteger() == 0) {
      ui::MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco() +
                         QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + descricao +
                         QStringLiteral("\".  Por favor, verifique!"),
                     ui::mtError, ui::mbOK);
      if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
      // The user has already seen the message, so the abort only stops the work: the description
      // is not written, and a search that called this handler ends too.
      throw rtl::EAbort();
    }
    // COMPLEMENTO = 1 means that the occurrence takes a complement, and TIPO_COMPLEMENTO then
    // selects how it is entered. Null counts as 0 through the NVL in the query.
    if (q.FieldByName(QStringLiteral("COMPLEMENTO")).AsInteger() == 1) {
      AdrockMaskEdit1->SetEnabled(true);
      AdrockMaskEdit1->SetColor(ui::clWindow);
      const QString tipo = q.FieldByName(QStringLiteral("TIPO_COMPLEMENTO")).AsString();
      const QString campo = q.FieldByName(QStringLiteral("CAMPO_MODIFICACAO")).AsString();
      db::TDataSet& titulo = *Editor->Lista->Q_TituloPagar;
      if (tipo == QLatin1String("D")) {
        // In Delphi's mask syntax 9 is an optional digit and 0 a required one, and the second
        // part, 0, keeps the slashes out of the text: 31/12/2024 is held as 31122024.
        AdrockMaskEdit1->SetEditMask(QStringLiteral("!99/99/0000;0;"));
      } else if (tipo == QLatin1String("C")) {
        AdrockMaskEdit1->SetEditMask(QString());
        // CAMPO_MODIFICACAO selects the starting text: U proposes the title's number and R its
        // bank number, both open to change, while G puts in a fixed "." and locks the box.
        if (campo == QLatin1String("U")) {
          AdrockMaskEdit1->SetText(titulo.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString());
        } else if (campo == QLatin1String("R")) {
          AdrockMaskEdit1->SetText(titulo.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).AsString());
        } else if (campo == QLatin1String("G")) {
          AdrockMaskEdit1->SetText(QStringLiteral("."));
          AdrockMaskEdit1->SetEnabled(false);
          AdrockMaskEdit1->SetColor(ui::clBtnFace);
        }
      } else if (tipo == QLatin1String("V")) {
        // Type V has nothing to type here: the "." goes straight into the field, without passing
        // through the box.
        complemento.SetAsString(QStringLiteral("."));
        AdrockMaskEdit1->SetEnabled(false);
      }
    } else {
      // An occurrence without complement also stores "." in COMPLEMENTO, and the box is locked and
      // greyed.
      complemento.SetAsString(QStringLiteral("."));
      AdrockMaskEdit1->SetEnabled(false);
      AdrockMaskEdit1->SetColor(ui::clMenu);
    }
  }
  // Reached for unknown codes too, where the empty text removes the description of the previous
  // code.
  d.FieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).SetAsString(descricao);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::AdrockMaskEdit1Change(ui::TObject*) {
  db::TDataSet* d = Editor->Q_HistoricoOcorrencia;
  // The box can change while the history is closed or not being edited, for example when FormShow
  // clears it; such changes must not reach the dataset.
  if (!d || !d->Active()) return;
  if (!Editando(*d)) return;
  d->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(AdrockMaskEdit1->Text());
}

// ---- Occurrence note ----

TF_Titulo_Pagar_Ocorrencia::TF_Titulo_Pagar_Ocorrencia(ui::TComponent* AOwner)
    : TF_Single_Form5(AOwner, QStringLiteral("F_Titulo_Pagar_Ocorrencia")) {
  SetCaption(QStringLiteral("Observação"));
  resize(480, 300);
  B_Sair->SetBounds(0, 0, 80, 40);
  mObservacao = new ui::TMemo(this, QStringLiteral("mObservacao"));
  mObservacao->SetBounds(0, 44, 480, 250);
  // The user can only read the note. It starts empty and has no data source, so its text must be
  // set from outside.
  mObservacao->SetReadOnly(true);
  mObservacao->SetText(QString());
}

TF_Titulo_Pagar_Ocorrencia::~TF_Titulo_Pagar_Ocorrencia() {
  BeforeDestruction();
  if (F_Titulo_Pagar_Ocorrencia == this) F_Titulo_Pagar_Ocorrencia = nullptr;
}

// ---- Due dates of the entry invoice ----

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(ui::TComponent* AOwner)
    : TF_Single_Form5(AOwner, QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada")) {
  SetCaption(QStringLiteral("Vencimentos da Nota de Entrada"));
  resize(900, 360);
  B_Sair->SetBounds(0, 0, 80, 40);
  Q_VencimentosNotaEntrada = Make<db::TQuery>();
  Q_VencimentosNotaEntrada->Name = QStringLiteral("Q_VencimentosNotaEntrada");
  // A title is listed in two cases: VENCIMENTOS_NOTA links it to the invoice, or the title itself
  // carries the invoice's key and has no VENCIMENTOS_NOTA row at all. So for invoice 10, a title
  // that carries 10 but is linked there to invoice 11 is left out. An ORIGEM outside the DECODE
  // list shows blank.
  Q_VencimentosNotaEntrada->SQL.SetText(QStringLiteral(
      "SELECT /* PRG #7927 */ DECODE(T.ORIGEM, 'M', 'Notas de Entradas', 'T', 'Contatos', 'A', 'Adiantamentos', 'D', 'Outras Despesas',\n"
      "              'P', 'Previsões', 'C', 'Acadêmico', 'O', 'Conversão', 'L', 'Folha de Pagamento') ORIGEM,\n"
      "       T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE, T.NUMERO_TITULO, T.DATA_EMISSAO,\n"
      "       T.DATA_VENCIMENTO, T.VALOR, KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_ABERTO,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDADO\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_FIN.ESPECIE_TITULO E\n"
      " WHERE E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
      "   AND (T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_MAT.VENCIMENTOS_NOTA V\n"
      "                                       WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
      "        OR (T.SEQUENCIAL_NOTA_ENTRADA IN (SELECT N.SEQUENCIAL_NOTA_ENTRADA FROM KOLVA_MAT.NOTA_ENTRADA N\n"
      "                                           WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
      "            AND NOT EXISTS (SELECT 1 FROM KOLVA_MAT.VENCIMENTOS_NOTA V2 WHERE V2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)))\n"
      " ORDER BY T.DATA_EMISSAO, T.DATA_VENCIMENTO"));
  Q_VencimentosNotaEntrada->ReadOnly = true;
  // The formats are set after each opening, once the query has its fields. With this one, 1234.5
  // shows with a thousands separator and two decimals.
  Q_VencimentosNotaEntrada->AfterOpen = [](db::TDataSet& d) {
    for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"}) d.FieldByName(QString::fromLatin1(c)).DisplayFormat = QStringLiteral(",0.00");
  };
  DS_VencimentosNotaEntrada = Make<db::TDataSource>(Q_VencimentosNotaEntrada);
  DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(0, 44, 900, 310);
  DBGrid1->SetReadOnly(true);
  const std::pair<const char*, const char*> colunas[] = {
      {"ORIGEM", "Origem"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Espécie"}, {"NUMERO_TITULO", "Número Título"},
      {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}, {"VALOR_ABERTO", "Aberto"},
      {"VALOR_LIQUIDADO", "Liquidado"}};
  // Headings are read as UTF-8 because they contain accented letters; the field names are plain
  // ASCII.
  for (const auto& [campo, titulo] : colunas) DBGrid1->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  DBGrid1->SetDataSource(DS_VencimentosNotaEntrada);
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DBGrid1);
}

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() {
  BeforeDestruction();
  if (F_Titulo_Pagar_Vencimentos_Notas_Entrada == this) F_Titulo_Pagar_Vencimentos_Notas_Entrada = nullptr;
}

// pb_Sequencial_Nota_Entrada must be set before the window is shown. The query is closed first, so
// a window shown again for another invoice loads that invoice's titles instead of keeping the old
// rows.
void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  Q_VencimentosNotaEntrada->Close();
  Q_VencimentosNotaEntrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetAsFloat(pb_Sequencial_Nota_Entrada);
  Q_VencimentosNotaEntrada->Open();
}
