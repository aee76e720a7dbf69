// The bank register.
#include "collection/u_banco.h"

#include <QStringList>

#include "collection/u_banco_detalhe.h"
#include "core/u_kolva.h"
#include "platform/ui/application.h"

// Lists the banks of KOLVA_FIN.BANCO in a read-only grid and passes new, edit and delete to a
// detail window that works on the same dataset. The constructor builds the query and its three
// write statements from one column table, so a column added there reaches the select, the insert
// and the update together. FormCreate then creates the detail window, which needs the data source
// the constructor made. A global names the detail window used last, so the button handlers go
// through Janela, which points it back at this list's own window.
TF_Banco* F_Banco = nullptr;

namespace {

// The columns the bank register writes, in the order of its statements.
const char* const kColunas[] = {"CODIGO_BANCO", "NOME", "HOME_PAGE", "QUANTIDADE_LINHAS", "LARGURA", "IMPRESSAO_OITAVOS", "LINHA_VALOR", "LINHA_EXTENSO1", "LINHA_EXTENSO2", "LINHA_NOMINAL", "LINHA_DATA", "QUANTIDADE_CHEQUES", "COLUNA_VALOR", "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1", "COLUNA_EXTENSO1_CHEQUE2", "COLUNA_EXTENSO2", "COLUNA_EXTENSO2_CHEQUE2", "COLUNA_NOMINAL", "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA", "COLUNA_DATA_CHEQUE2", "COLUNA_VALOR_CHEQUE3", "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3", "COLUNA_NOMINAL_CHEQUE3", "COLUNA_DATA_CHEQUE3", "LINHA_ANO", "COLUNA_ANO", "COLUNA_ANO_CHEQUE2", "COLUNA_ANO_CHEQUE3", "TAXA", "ENDERECO", "CIDADE", "CEP", "SEQUENCIAL_CONTA_GARANTIDA", "INCIDE_FLUXO", "SEQUENCIAL_CONTA_COBRANCA", "DIGITO_IMPRESSORA_CHEQUE", "BANCO_CORRESPONDENTE", "REMESSA_PAGAMENTO_ELETRONICO", "RETORNO_PAGAMENTO_ELETRONICO", "TIPO_NUMERACAO_BOLETO", "NUMERO_DOCUMENTO_BOLETO", "COLUNA_VENCIMENTO", "LINHA_VENCIMENTO", "DESCRICAO_VENCIMENTO", "ANO_QUANTIDADE_CASAS", "LEIAUTE_PAGFOR", "CODIGO_ISPB", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "DENSIDADE_GRAVACAO_PAGFOR", "NUMERO_INICIAL_REMESSA_PAGFOR"};
// Columns read for the other windows of the bank and never written here.
const char* const kSoLeitura[] = {"SEQUENCIAL_CONTA_CORRENTE", "PROCEDURE_IMPRIME_BOLETO", "CODIGO_EMPRESA_BANCO",
                                  "DIGITO_EMPRESA_BANCO", "POS_ID_TITULO_CODIGO_BARRA", "TAM_ID_TITULO_CODIGO_BARRA",
                                  "OBSERVACAO_BOLETO", "NUMERO_BOLETO", "REMESSA_COBRANCA_ELETRONICA",
                                  "RETORNO_COBRANCA_ELETRONICA", "PREFIXO_REMESSA", "EXTENSAO_REMESSA", "PREFIXO_RETORNO",
                                  "EXTENSAO_RETORNO", "LOCAL_PAGAMENTO", "PREFIXO_BOLETO", "VERSAO_LEIAUTE_ARQUIVO",
                                  "VERSAO_LEIAUTE_LOTE", "DENSIDADE_GRAVACAO"};

// Gives the value side of a column in the write statements: a plain bind such as :NOME, except for
// the first remittance number, which is wrapped in NVL so that a null reaches the table as 1.
QString Valor(const QString& c) {
  return c == QLatin1String("NUMERO_INICIAL_REMESSA_PAGFOR") ? QStringLiteral("NVL(:NUMERO_INICIAL_REMESSA_PAGFOR, 1)")
                                                            : QLatin1Char(':') + c;
}

}  // namespace

// Joins both column tables into one select list with the B. prefix. The outer SELECT exposes plain
// names, so a clause put at the markers can use aliases such as NOME_CONTA_CORRENTE. The outer
// join to the account keeps the banks that have no account.
QString SqlBanco() {
  QStringList campos;
  for (const char* c : kColunas) campos << QStringLiteral("B.") + QLatin1String(c);
  for (const char* c : kSoLeitura) campos << QStringLiteral("B.") + QLatin1String(c);
  return QStringLiteral(
             "SELECT * FROM (\n"
             "SELECT /*PRG# 3466*/ %1,\n"
             "       CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE\n"
             "  FROM KOLVA_FIN.BANCO B\n"
             "  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE\n"
             " ORDER BY B.CODIGO_BANCO\n"
             ")\n"
             "/* Clausula WHERE */\n"
             "/* Clausula ORDER BY */")
      .arg(campos.join(QStringLiteral(", ")));
}

TF_Banco::TF_Banco(ui::TComponent* AOwner) : TF_EntryGrid2(AOwner, QStringLiteral("F_Banco")) {
  SetCaption(QStringLiteral("Banco"));
  resize(640, 480);
  Panel_ToolBar->SetAlign(ui::alTop);

  Q_Banco = Make<db::TQuery>();
  Q_Banco->Name = QStringLiteral("Q_Banco");
  Q_Banco->SQL.SetText(SqlBanco());
  Q_Banco->CachedUpdates = true;
  // The three lists are filled in one pass over kColunas, which keeps every column of the INSERT
  // at the same position as its value. Filling them from different sources could silently store
  // values in the wrong columns.
  QStringList colunas, valores, atribuicoes;
  for (const char* c : kColunas) {
    const QString n = QLatin1String(c);
    colunas << n;
    valores << Valor(n);
    atribuicoes << n + QStringLiteral(" = ") + Valor(n);
  }
  UpdateSQL1 = Make<db::TUpdateSQL>();
  UpdateSQL1->Name = QStringLiteral("UpdateSQL1");
  UpdateSQL1->InsertSQL.SetText(QStringLiteral("INSERT /*PRG# 3466*/ INTO KOLVA_FIN.BANCO (%1)\nVALUES (%2)")
                                    .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
  // The OLD_ parameter carries the key as it was read, so the row is still found when the bank
  // code itself is what the user changed.
  UpdateSQL1->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG# 3466*/ KOLVA_FIN.BANCO SET %1\nWHERE CODIGO_BANCO = :OLD_CODIGO_BANCO")
                                    .arg(atribuicoes.join(QStringLiteral(", "))));
  UpdateSQL1->DeleteSQL.SetText(QStringLiteral("DELETE /*PRG# 3466*/ FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO"));
  UpdateSQL1->DataSet = Q_Banco;
  Q_Banco->UpdateObject = UpdateSQL1;
  Q_Banco->AfterInsert = [this](db::TDataSet& d) { Q_BancoAfterInsert(d); };
  Q_Banco->BeforePost = [this](db::TDataSet& d) { Q_BancoBeforePost(d); };
  DS_Banco = Make<db::TDataSource>(Q_Banco);
  DS_Banco->Name = QStringLiteral("DS_Banco");

  DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetAlign(ui::alClient);
  DBGrid1->SetDataSource(DS_Banco);
  DBGrid1->SetReadOnly(true);
  DBGrid1->SetPopupMenu(PopupMenu1);
  auto& cols = DBGrid1->Columns();
  cols.Add(QStringLiteral("CODIGO_BANCO"), QStringLiteral("Código"), 70);
  cols.Add(QStringLiteral("NOME"), QStringLiteral("Nome"), 280);
  cols.Add(QStringLiteral("HOME_PAGE"), QStringLiteral("Home Page"), 220);
  DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };
  DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
}

// BeforeDestruction runs while the object is still a TF_Banco, so virtual calls made from it still
// reach this class's overrides. The global is cleared only when it names this instance, because a
// second list may have taken it over.
TF_Banco::~TF_Banco() {
  BeforeDestruction();
  if (F_Banco == this) F_Banco = nullptr;
}

// The detail window is created here and not in the constructor because it binds its fields to
// DS_Banco at once. Its own constructor receives this list and keeps the pointer, so the list must
// outlive it; FormDestroy sees to that.
void TF_Banco::FormCreate(ui::TObject* Sender) {
  TF_EntryGrid2::FormCreate(Sender);
  MainTable = Q_Banco;
  Grid = DBGrid1;
  Detalhe = ui::Create<TF_Banco_Detalhe>(this, this);
  F_Banco_Detalhe = Detalhe;
}

// With two lists open, the global may name the other list's window. Setting it on each call makes
// code that reads the global during the edit find the window of this list. FormCreate must have
// run, as Detalhe is dereferenced unchecked.
TF_Banco_Detalhe& TF_Banco::Janela() {
  F_Banco_Detalhe = Detalhe;
  return *Detalhe;
}

// Detalhe is emptied before the window is freed, so nothing reached during its destruction finds
// the dying window through this list. The global is cleared under the same ownership test as in
// the destructor.
void TF_Banco::FormDestroy(ui::TObject* Sender) {
  TF_EntryGrid2::FormDestroy(Sender);
  if (TF_Banco_Detalhe* d = Detalhe) {
    Detalhe = nullptr;
    if (F_Banco_Detalhe == d) F_Banco_Detalhe = nullptr;
    ui::FreeAndNil(d);
  }
}

void TF_Banco::B_NovoClick(ui::TObject*) { Janela().NovoRegistro(Q_Banco); }

void TF_Banco::B_AlteraClick(ui::TObject* Sender) {
  TF_EntryGrid2::B_AlteraClick(Sender);
  Janela().AlteraRegistro(Q_Banco);
}

void TF_Banco::B_ExcluiClick(ui::TObject* Sender) {
  TF_EntryGrid2::B_ExcluiClick(Sender);
  Janela().ExcluiRegistro(Q_Banco);
}

// Fills the defaults of a new row before the user sees it. The loop zeroes columns by name prefix:
// LINHA_ANO and COLUNA_ANO_CHEQUE3 match, while LARGURA, QUANTIDADE_LINHAS and QUANTIDADE_CHEQUES
// do not and are set one by one below it.
void TF_Banco::Q_BancoAfterInsert(db::TDataSet& d) {
  auto f = [&](const char* nome) -> db::TField& { return d.FieldByName(QLatin1String(nome)); };
  f("BANCO_CORRESPONDENTE").SetAsInteger(0);
  f("TIPO_NUMERACAO_BOLETO").SetAsString(QStringLiteral("B"));
  f("NUMERO_DOCUMENTO_BOLETO").SetAsString(QStringLiteral("T"));
  // Every cheque position and the sheet's sizes start at 0.
  for (const char* c : kColunas) {
    const QString n = QLatin1String(c);
    if (n.startsWith(QLatin1String("LINHA_")) || n.startsWith(QLatin1String("COLUNA_"))) d.FieldByName(n).SetAsInteger(0);
  }
  f("IMPRESSAO_OITAVOS").SetAsInteger(0);
  f("QUANTIDADE_CHEQUES").SetAsInteger(0);
  f("LARGURA").SetAsInteger(0);
  f("QUANTIDADE_LINHAS").SetAsInteger(0);
  f("ANO_QUANTIDADE_CASAS").SetAsInteger(4);
  f("DESCRICAO_VENCIMENTO").SetAsString(QStringLiteral("BOM PARA "));
  // This text must be one of the items of the layout combo in the detail window, which offers a
  // fixed list.
  f("LEIAUTE_PAGFOR").SetAsString(QStringLiteral("CNAB 240"));
  f("NUMERO_INICIAL_REMESSA_PAGFOR").SetAsInteger(1);
}

// Raises a first remittance number below 1 to 1, so 0 or -3 is saved as 1. A null is left alone
// here, and the NVL in the write statements turns it into 1.
void TF_Banco::Q_BancoBeforePost(db::TDataSet& d) {
  db::TField& n = d.FieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"));
  if (!n.IsNull() && n.AsFloat() < 1) n.SetAsInteger(1);
}
