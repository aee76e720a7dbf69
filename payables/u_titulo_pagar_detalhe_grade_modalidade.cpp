// The title payable editor's "Modalidade Pagamento" tab: the title's modality rows with their
// update object and totals, the portfolio value, the defaults of a new row and the checks every row
// passes before it is posted, whichever window posts it.
#include <QStringList>
#include <cmath>

#include "core/rotinas.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"

namespace {

// The stored columns of a modality row, in the order the update object writes them.
const char* const kColunasModalidade[] = {
    "ID_TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR", "VALOR", "MODALIDADE_PAGAMENTO", "RAZAO_SOCIAL_FAVORECIDO",
    "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR",
    "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_DOCUMENTO", "CAMPO_LIVRE",
    "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "VALOR_DOCUMENTO", "FATOR_VENCIMENTO", "CODIGO_BANCO",
    "CODIGO_EMPRESA_LOCAL", "DIGITO_CODIGO_BARRA", "NOSSO_NUMERO", "HORA_CONSULTA_SALDO", "CODIGO_BANCO_MODALIDADE",
    "CODIGO_COMPENSACAO", "ID_PARAMETRO_PAGAMENTO_INSS", "DESCRICAO_MODALIDADE", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
    "NOME_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "CODIGO_DIVIDA_ATIVA", "INSCRICAO_ESTADUAL",
    "NUMERO_PARCELA_NOTIFICACAO", "EXERCICIO", "RENAVAM", "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO", "PLACA",
    "VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL",
    "CODIGO_FILIAL", "LINHA_DIGITAVEL_BOLETO", "VALOR_HONORARIO", "CODIGO_INDICE", "CODIGO_BARRA_BOLETO",
    "VALOR_OUTRAS_ENTIDADES", "ID_TIPO_CODBAR", "NOVO_RENAVAM", "CODIGO_RASTREAMENTO", "RECONHECIMENTO_DIVIDA",
    "CODIGO_MOTIVO_ALEGACAO", "MOEDA", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "RAZAO_SOCIAL_PAGADOR",
    "TIPO_PESSOA_PAGADOR", "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_SACADOR", "TIPO_PESSOA_SACADOR", "CNPJ_CPF_SACADOR", "TIPO_CHAVE",
    "CHAVE_PIX", "PIX_QRCODE", "INDICATIVO_FORMA_PAGAMENTO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"};

// The supplier account columns fall back to the supplier's register and then to its first active
// entity account; the payee's person type and PIX key to the supplier only.
QString ColunaSelecionada(const QString& c) {
  // The alias repeats the stored column's name, so the grid, the checks and the update parameters
  // find the field under the same name whichever source supplied the value.
  if (c == QLatin1String("CODIGO_BANCO_FORNECEDOR"))
    return QStringLiteral("NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CE.CODIGO_BANCO)) CODIGO_BANCO_FORNECEDOR");
  // NVL takes its result type from its first argument, so TO_CHAR makes the field text. Without it
  // Oracle would have to turn a text fallback into a number.
  if (c == QLatin1String("CODIGO_AGENCIA_FORNECEDOR"))
    return QStringLiteral("NVL(TO_CHAR(M.CODIGO_AGENCIA_FORNECEDOR), NVL(F.CODIGO_AGENCIA, CE.AGENCIA)) CODIGO_AGENCIA_FORNECEDOR");
  if (c == QLatin1String("DIGITO_AGENCIA_FORNECEDOR"))
    return QStringLiteral("NVL(M.DIGITO_AGENCIA_FORNECEDOR, NVL(F.DIGITO_AGENCIA, CE.DIGITO_AGENCIA)) DIGITO_AGENCIA_FORNECEDOR");
  if (c == QLatin1String("CONTA_CORRENTE_FORNECEDOR"))
    return QStringLiteral(
        "NVL(TO_CHAR(M.CONTA_CORRENTE_FORNECEDOR), NVL(F.CONTA_CORRENTE_FORNECEDOR, CE.CONTA)) CONTA_CORRENTE_FORNECEDOR");
  if (c == QLatin1String("DIGITO_CONTA_FORNECEDOR"))
    return QStringLiteral("NVL(M.DIGITO_CONTA_FORNECEDOR, NVL(F.DIGITO_CONTA_CORRENTE, CE.DIGITO_CONTA)) DIGITO_CONTA_FORNECEDOR");
  if (c == QLatin1String("TIPO_PESSOA_FAVORECIDO")) return QStringLiteral("NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO");
  if (c == QLatin1String("TIPO_CHAVE")) return QStringLiteral("NVL(M.TIPO_CHAVE, F.TIPO_CHAVE) TIPO_CHAVE");
  if (c == QLatin1String("CHAVE_PIX")) return QStringLiteral("NVL(M.CHAVE_PIX, F.CHAVE_PIX) CHAVE_PIX");
  // A column without a fallback is read straight from the row. SqlModalidade recognises such a
  // column by comparing this exact "M." plus name text, so a change of form here must be made
  // there too.
  return QStringLiteral("M.") + c;
}

// Builds the SELECT from kColunasModalidade, the same list that feeds the INSERT and UPDATE, so a
// column added to the list is read and written together. Joined names, totals and slip line blocks
// are added for display and are not in that list.
QString SqlModalidade() {
  QStringList colunas, lidas;
  for (const char* c : kColunasModalidade) {
    const QString n = QString::fromLatin1(c);
    colunas << ColunaSelecionada(n);
    // a column shown with the supplier's value in its place is also read as the row holds it, so
    // that its save is checked against another desk's change
    if (ColunaSelecionada(n) != QStringLiteral("M.") + n) lidas << QStringLiteral("M.%1 LIDO_%1").arg(n);
  }
  // The LIDO_ copies go behind the stored columns. For example, CHAVE_PIX shows the supplier's key
  // when the row has none, while LIDO_CHAVE_PIX stays null.
  colunas << lidas;
  // The three totals belong to the whole title and repeat on each row, so an empty result carries
  // none of them. EXISTS counts a row's value once however many payment items it has; a row with
  // both an 'O' and an 'R' item enters both the settled and the rejected total.
  const QString totais = QStringLiteral(
      "       NVL((SELECT SUM(X.VALOR) FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE X WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR), 0) VALOR_TOTAL_LANCADO,\n"
      "       NVL((SELECT SUM(X.VALOR) FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE X WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
      "               AND EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO I WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'O')), 0) VALOR_TOTAL_LIQUIDADO,\n"
      "       NVL((SELECT SUM(X.VALOR) FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE X WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
      "               AND EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO I WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')), 0) VALOR_TOTAL_REJEITADO,\n");
  // The outer joins keep a modality row whose title has no supplier, account, bank or INSS
  // parameter. ROWNUM = 1 holds the entity account to one, since several active accounts would
  // repeat each row; with no ordering, which one comes is up to Oracle. The join to BC repeats the
  // fallback of CODIGO_BANCO_FORNECEDOR so that the bank name matches the code shown. The slip
  // line is cut in blocks of 12: characters 1-12, 13-24, 25-36 and 37-48.
  return QStringLiteral("SELECT /*PRG #4044*/ ") + colunas.join(QStringLiteral(",\n       ")) +
         QStringLiteral(
             ",\n"
             "       BC.NOME BANCO_CREDITO, BM.NOME BANCO_MODALIDADE, BM.LEIAUTE_PAGFOR,\n"
             "       P.CODIGO CODIGO_PARAMETRO_PAG_INSS, SUBSTR(P.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,\n") +
         totais +
         QStringLiteral(
             "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,\n"
             "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4\n"
             "  FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE M\n"
             " INNER JOIN KOLVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
             "  LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
             "  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE_ENTIDADE CE ON CE.ID_CONTA_CORRENTE_ENTIDADE =\n"
             "       (SELECT C.ID_CONTA_CORRENTE_ENTIDADE FROM KOLVA_FIN.CONTA_CORRENTE_ENTIDADE C\n"
             "         WHERE C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ATIVA = 1 AND ROWNUM = 1)\n"
             "  LEFT OUTER JOIN KOLVA_FIN.BANCO BC ON BC.CODIGO_BANCO = NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CE.CODIGO_BANCO))\n"
             "  LEFT OUTER JOIN KOLVA_FIN.BANCO BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE\n"
             "  LEFT OUTER JOIN KOLVA_RH.PARAMETRO_PAGAMENTO_INSS P ON P.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS\n"
             " WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
             " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE");
}

// Column names and parameters are collected in one loop, which keeps the two lists in the same
// order; the n-th value belongs to the n-th column.
QString InsertModalidade() {
  QStringList c, v;
  for (const char* n : kColunasModalidade) {
    c << QString::fromLatin1(n);
    v << QStringLiteral(":") + QString::fromLatin1(n);
  }
  return QStringLiteral("INSERT /*PRG #4044*/ INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (") + c.join(QStringLiteral(", ")) +
         QStringLiteral(") VALUES (") + v.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The key is also among the columns set, so the WHERE uses the OLD_ parameter, which stands for
// the key as it was read, and not the current field value.
QString ModifyModalidade() {
  QStringList s;
  for (const char* n : kColunasModalidade) s << QString::fromLatin1(n) + QStringLiteral(" = :") + QString::fromLatin1(n);
  return QStringLiteral("UPDATE /*PRG #4044*/ KOLVA_FIN.TITULO_PAGAR_MODALIDADE SET ") + s.join(QStringLiteral(", ")) +
         QStringLiteral(" WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE");
}

// Null counts as zero, so a missing amount drops out of the sums and comparisons below.
double Num(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }
// This overload serves a field's OldValue, which comes as a variant and may be null.
double Num(const rtl::Variant& v) { return v.isNull() ? 0.0 : v.toFloat(); }

// A value rounded to cents (ties to even, as the processor rounds by default).
double Centavos(double v) { return std::nearbyint(v * 100.0) / 100.0; }
// The same through the two-decimal text, as the slip value check reads the title's values back.
double CentavosTexto(double v) { return rtl::StrToFloat(rtl::FormatFloat(QStringLiteral("0.00"), v)); }

QString Texto(const db::TDataSet& d, const char* campo) { return d.FieldByName(QString::fromLatin1(campo)).AsString(); }
// The comparison is on the exact text: "01" matches "01", but not "1" or "01 ".
bool Em(const QString& m, std::initializer_list<const char*> lista) {
  for (const char* x : lista)
    if (m == QLatin1String(x)) return true;
  return false;
}
// Both ends belong to a range, so {16, 18} accepts 16, 17 and 18. The -1 that stands for a payment
// form that is not a number falls in none of the ranges used here.
bool NaFaixa(int m, std::initializer_list<std::pair<int, int>> faixas) {
  for (const auto& [de, ate] : faixas)
    if (m >= de && m <= ate) return true;
  return false;
}

// Brings the one-digit account type, as a new row receives it on insert, to two digits: "2"
// becomes "02". Other values, including ones already in two digits, stay as they are. It writes to
// the field, so the dataset must be in edit or insert state, as it is before a post.
void NormalizaTipoConta(db::TDataSet& d) {
  db::TField& f = d.FieldByName(QStringLiteral("TIPO_CONTA"));
  if (f.AsString() == QLatin1String("1")) f.SetAsString(QStringLiteral("01"));
  else if (f.AsString() == QLatin1String("2")) f.SetAsString(QStringLiteral("02"));
}

bool SemTexto(const db::TDataSet& d, const char* campo) { return Vazio(d.FieldByName(QString::fromLatin1(campo))); }

// Runs one of three checks, chosen by the caller so that it can set their order. Stage 'a' wants a
// key once a key type is set; 'b' wants an "@" in a key of type "02"; 'c' looks at the length of a
// type "03" key without outer blanks, so 11 or 14 characters pass and 12 do not.
void ChecaChavePix(const db::TDataSet& d, char etapa) {
  const db::TField& tipo = d.FieldByName(QStringLiteral("TIPO_CHAVE"));
  const QString chave = Texto(d, "CHAVE_PIX");
  switch (etapa) {
    case 'a':
      if (!tipo.IsNull() && chave.isEmpty())
        ui::Advertencia(QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."));
      break;
    case 'b':
      if (tipo.AsString() == QLatin1String("02") && !chave.contains(QLatin1Char('@')))
        ui::Erro(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
      break;
    case 'c':
      if (tipo.AsString() == QLatin1String("03") && chave.trimmed().size() != 14 && chave.trimmed().size() != 11)
        ui::Erro(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."));
      break;
  }
}

// The instant-payment checks of a row paid through bank 237 (completa) or 341.
void ChecaPix(db::TDataSet& d, bool completa) {
  // Payment form 45 is paid by key and 47 by QR code, so each has its own required fields; other
  // forms leave here with nothing checked or changed. With completa the account type is required
  // as well.
  const QString m = Texto(d, "MODALIDADE_PAGAMENTO");
  if (m == QLatin1String("45")) {
    ChecaChavePix(d, 'a');
    if (completa) {
      ChecaChavePix(d, 'b');
      ChecaChavePix(d, 'c');
      NormalizaTipoConta(d);
      if (SemTexto(d, "TIPO_CHAVE") || SemTexto(d, "CHAVE_PIX") || SemTexto(d, "TIPO_CONTA") || SemTexto(d, "FINALIDADE_DOC"))
        ui::Advertencia(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a "
                                       "modalidade 45.\r\nFavor Verificar!"));
    } else {
      NormalizaTipoConta(d);
      ChecaChavePix(d, 'b');
      ChecaChavePix(d, 'c');
      // The account type is brought to two digits on this path too, but its absence is accepted.
      if (SemTexto(d, "TIPO_CHAVE") || SemTexto(d, "CHAVE_PIX") || SemTexto(d, "FINALIDADE_DOC"))
        ui::Advertencia(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45.\r\n"
                                       "Favor Verificar!"));
    }
  } else if (m == QLatin1String("47")) {
    NormalizaTipoConta(d);
    if (completa) {
      if (SemTexto(d, "PIX_QRCODE") || SemTexto(d, "TIPO_CONTA") || SemTexto(d, "FINALIDADE_DOC"))
        ui::Advertencia(QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47.\r\n"
                                       "Favor Verificar!"));
    } else if (SemTexto(d, "PIX_QRCODE") || SemTexto(d, "FINALIDADE_DOC")) {
      ui::Advertencia(QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.\r\nFavor Verificar!"));
    }
  }
}

// The slip data that a slip payment (payment form "11") of banks 237 (CNAB 240) and 756 requires.
void ChecaBoleto(const db::TDataSet& d) {
  if (SemTexto(d, "CODIGO_BARRA_BOLETO"))
    ui::Erro(QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."));
  // A date counts as missing when it is null or zero, since zero is day zero of a TDateTime
  // (30/12/1899) and not a date that somebody entered.
  auto semData = [&](const char* c) {
    const db::TField& f = d.FieldByName(QString::fromLatin1(c));
    return f.IsNull() || f.AsDateTime() == 0;
  };
  if (semData("DATA_VENCIMENTO_BOLETO"))
    ui::Erro(QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."));
  if (semData("DATA_PAGAMENTO_BOLETO"))
    ui::Erro(QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."));
}

}  // namespace

// Creates the modality datasets first and then the controls bound to them. TabSheet4, tbFavorecido
// and Lista must exist before the call, because the controls are placed on the first two and the
// payee edit takes its data source from the third.
void TF_Titulo_Pagar_Detalhe::CriaModalidades() {
  Q_Titulo_Modalidade = Make<db::TQuery>();
  Q_Titulo_Modalidade->Name = QStringLiteral("Q_Titulo_Modalidade");
  Q_Titulo_Modalidade->SQL.SetText(SqlModalidade());
  // Posted rows wait in the dataset until the updates are applied. Q_Total_Modalidade reads the
  // table and does not see them, which is why the check before a post adds the current row's
  // change itself.
  Q_Titulo_Modalidade->CachedUpdates = true;
  Upd_Titulo_Modalidade = Make<db::TUpdateSQL>();
  Upd_Titulo_Modalidade->Name = QStringLiteral("Upd_Titulo_Modalidade");
  Upd_Titulo_Modalidade->InsertSQL.SetText(InsertModalidade());
  Upd_Titulo_Modalidade->ModifySQL.SetText(ModifyModalidade());
  Upd_Titulo_Modalidade->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #4044*/ FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE"));
  // The two objects point at each other: the query hands its pending changes to the update object,
  // which takes the parameter values from the query's fields.
  Upd_Titulo_Modalidade->DataSet = Q_Titulo_Modalidade;
  Q_Titulo_Modalidade->UpdateObject = Upd_Titulo_Modalidade;
  Q_Titulo_Modalidade->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_ModalidadeAfterOpen(d); };
  Q_Titulo_Modalidade->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_ModalidadeAfterInsert(d); };
  Q_Titulo_Modalidade->BeforePost = [this](db::TDataSet& d) { Q_Titulo_ModalidadeBeforePost(d); };
  DS_Titulo_Modalidade = Make<db::TDataSource>(Q_Titulo_Modalidade);
  Q_Total_Modalidade = Make<db::TQuery>();
  Q_Total_Modalidade->Name = QStringLiteral("Q_Total_Modalidade");
  // VALOR_TOTAL leaves out the rejected rows, and VALOR_MODALIDADE_BAIXADA sums those that already
  // have a payment; callers subtract the second from the first. With rows of 100, 50 rejected and
  // 30 paid, the values are 130 and 30, leaving 100. An aggregate without GROUP BY returns one row
  // even for a title without modalities, and NVL makes both values zero, so callers need no test
  // for an empty result.
  Q_Total_Modalidade->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/\n"
      "       NVL(SUM(M.VALOR), 0) - NVL(SUM(CASE WHEN EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
      "                                                       WHERE I.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')\n"
      "                                      THEN M.VALOR ELSE 0 END), 0) VALOR_TOTAL,\n"
      "       NVL(SUM(CASE WHEN EXISTS (SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE)\n"
      "                    THEN M.VALOR ELSE 0 END), 0) VALOR_MODALIDADE_BAIXADA\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));

  // The tab.
  QWidget* t = TabSheet4;
  SpeedButton1 = new ui::TSpeedButton(t, QStringLiteral("SpeedButton1"), QStringLiteral("Ad&iciona"));
  SpeedButton2 = new ui::TSpeedButton(t, QStringLiteral("SpeedButton2"), QStringLiteral("&Modifica"));
  SpeedButton3 = new ui::TSpeedButton(t, QStringLiteral("SpeedButton3"), QStringLiteral("Excl&ui"));
  SpeedButton1->SetBounds(0, 4, 90, 24);
  SpeedButton2->SetBounds(92, 4, 90, 24);
  SpeedButton3->SetBounds(184, 4, 90, 24);
  SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
  SpeedButton2->OnClick = [this](ui::TObject* s) { SpeedButton2Click(s); };
  SpeedButton3->OnClick = [this](ui::TObject* s) { SpeedButton3Click(s); };
  auto* rotulo = new ui::TLabel(t, QStringLiteral("lbCarteira"), QStringLiteral("Valor Carteira"));
  rotulo->SetBounds(300, 8, 90, 16);
  lbValorCarteira = new ui::TLabel(t, QStringLiteral("lbValorCarteira"));
  lbValorCarteira->SetAlignment(ui::taRightJustify);
  lbValorCarteira->SetBounds(392, 8, 120, 16);
  DBGrid3 = new ui::TDBGrid(t, QStringLiteral("DBGrid3"));
  DBGrid3->SetBounds(0, 32, 990, 460);
  DBGrid3->SetDataSource(DS_Titulo_Modalidade);
  // The grid is for viewing; a row is changed through the modality window, which the buttons, the
  // menu and a double click open.
  DBGrid3->SetReadOnly(true);
  DBGrid3->Columns().Add(QStringLiteral("CODIGO_BANCO_MODALIDADE"), QStringLiteral("Banco"), 50);
  DBGrid3->Columns().Add(QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("Modalidade"), 70);
  DBGrid3->Columns().Add(QStringLiteral("DESCRICAO_MODALIDADE"), QStringLiteral("Descrição"), 220);
  DBGrid3->Columns().Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
  DBGrid3->Columns().Add(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("Banco Fornecedor"), 100);
  DBGrid3->Columns().Add(QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("Agencia Fornecedor"), 110);
  DBGrid3->Columns().Add(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("Dígito"), 45);
  DBGrid3->Columns().Add(QStringLiteral("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("CC Fornecedor"), 110);
  DBGrid3->Columns().Add(QStringLiteral("DIGITO_CONTA_FORNECEDOR"), QStringLiteral("Dígito"), 45);
  DBGrid3->OnDblClick = [this](ui::TObject* s) { DBGrid3DblClick(s); };
  PopupMenu3 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu3"));
  // The menu item calls the handler directly, so disabling SpeedButton1 alone does not stop the
  // Ins key. SpeedButton1Click therefore tests the button's state itself.
  MenuItem1 = PopupMenu3->Add(QStringLiteral("MenuItem1"), QStringLiteral("Ad&iciona"), ui::TextToShortCut(QStringLiteral("Ins")),
                              [this](ui::TObject* s) { SpeedButton1Click(s); });
  MenuItem2 = PopupMenu3->Add(QStringLiteral("MenuItem2"), QStringLiteral("&Modifica"), ui::TextToShortCut(QStringLiteral("Enter")),
                              [this](ui::TObject* s) { SpeedButton2Click(s); });
  MenuItem3 = PopupMenu3->Add(QStringLiteral("MenuItem3"), QStringLiteral("Excl&ui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
                              [this](ui::TObject* s) { SpeedButton3Click(s); });
  DBGrid3->SetPopupMenu(PopupMenu3);

  // "Favorecido": the payee, changeable only while no modality row exists.
  auto* f = new ui::TLabel(tbFavorecido, QStringLiteral("lbFavorecido"), QStringLiteral("Favorecido"));
  f->SetBounds(8, 4, 90, 16);
  edtFavorecido = new ui::TDBEdit(tbFavorecido, QStringLiteral("edtFavorecido"));
  // The payee is a field of the title and not of a modality row, so the edit is bound to the
  // list's title data source.
  edtFavorecido->SetDataSource(Lista->DS_TituloPagar);
  edtFavorecido->SetDataField(QStringLiteral("CODIGO_FAVORECIDO"));
  edtFavorecido->SetBounds(8, 20, 70, 24);
  btnFavorecido = new ui::TSpeedButton(tbFavorecido, QStringLiteral("btnFavorecido"), QStringLiteral("..."));
  btnFavorecido->SetBounds(80, 20, 24, 24);
  edtFavorecido->SetLookupButton(btnFavorecido);
}

// Tells whether opening the modality rows may write to the title record. Every condition must
// hold, so one failing flag, a disabled B_Grava or a closed title dataset leaves the record
// untouched.
bool TF_Titulo_Pagar_Detalhe::TituloEditavel() const {
  return AtivaOuDesativa && !NO_Update && !v_nota_entrada_fechado && B_Grava->Enabled() && Titulo().Active();
}

// Works out what is still to be assigned to a modality and sets the Add button, the portfolio
// value and the payee controls from it. It runs at each opening of the rows, so the click handlers
// reopen the query to bring all of these up to date.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterOpen(db::TDataSet& m) {
  // FindField is used so that a result without one of these columns is passed over instead of
  // raising an error.
  for (const char* c : {"VALOR", "VALOR_DOCUMENTO", "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_HONORARIO", "VALOR_OUTRAS_ENTIDADES"})
    if (db::TField* f = m.FindField(QString::fromLatin1(c))) f->DisplayFormat = QStringLiteral("##,###,##0.00");
  db::TDataSet& t = Titulo();
  // Without a title record there is nothing to compute from. The buttons and the portfolio label
  // then keep their previous state.
  if (!t.Active() || (t.IsEmpty() && !Editando())) return;
  const double u = Calcula_Valor_Atualizado();
  const double s = Calcula_Baixas_Sem_Modalidade();
  Q_Baixa->Close();
  // When sql_baixa is empty, the query keeps the text it already has.
  Q_Baixa->SQL.SetText(sql_baixa.isEmpty() ? Q_Baixa->SQL.Text() : sql_baixa);
  AbreDoTitulo(*Q_Baixa, QStringLiteral("sequencial"));
  // The totals are columns of the rows themselves, so an empty result has no value to read and
  // counts as zero.
  const double lancado = m.IsEmpty() ? 0 : Num(m.FieldByName(QStringLiteral("VALOR_TOTAL_LANCADO")));
  const double rejeitado = m.IsEmpty() ? 0 : Num(m.FieldByName(QStringLiteral("VALOR_TOTAL_REJEITADO")));
  // A rejected row frees its value to be assigned again. With u = 1000, s = 200, 500 entered and
  // 100 of it rejected, r = 800 - 400 = 400.
  const double r = (u - s) - (lancado - rejeitado);
  // Nothing left to assign turns the Add button off. It is turned on again only for an open entry
  // note and with a modality window at hand; otherwise it stays as it was.
  if (r <= 0) SpeedButton1->SetEnabled(false);
  else if (!v_nota_entrada_fechado && HaJanelaModalidade()) SpeedButton1->SetEnabled(true);
  // The stored value is shown first and stands if the title has a DATA_BAIXA, or if it has rows
  // while u - s is not above zero.
  lbValorCarteira->SetMoney(Num(t.FieldByName(QStringLiteral("VALOR_CARTEIRA"))));
  if (t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull()) {
    const bool vazio = m.IsEmpty();
    if (vazio || u - s > 0) {
      // Without rows the whole of u - s is in portfolio; with rows, what they leave over. In the
      // example above that is 800 without rows and 400 with them. Rows that exceed the value give
      // 0 instead of a negative amount.
      const double carteira = std::max(0.0, vazio ? u - s : r);
      lbValorCarteira->SetMoney(carteira);
      // A title opened for editing gets the value into its record, saved with the rest of it; a
      // viewed one only shows it. Opening writes nothing.
      if (TituloEditavel()) {
        // A dataset refuses field changes outside edit or insert state, so Edit comes before the
        // assignment, and is skipped when the title is already being edited.
        if (!Editando()) t.Edit();
        t.FieldByName(QStringLiteral("VALOR_CARTEIRA")).SetAsFloat(carteira);
        Calcula_Valor_Liquido();
      }
    }
  }
  // Decided at each opening, so the payee becomes changeable again once the last row is deleted
  // and the query reopened.
  const bool semLinhas = m.IsEmpty();
  edtFavorecido->SetEnabled(semLinhas);
  btnFavorecido->SetEnabled(semLinhas);
}

// Fills the defaults of a new row as soon as it is inserted. The title must already hold its
// SEQUENCIAL_TITULO_PAGAR, which is copied here.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterInsert(db::TDataSet& m) {
  db::TDataSet& t = Titulo();
  // The key is drawn from the sequence at insertion and not at save, so a row given up leaves a
  // gap in the numbering.
  m.FieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_TITULO_PAGAR_MODALIDADE")));
  m.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  m.FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).SetAsString(QStringLiteral("01"));
  m.FieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).SetAsString(QStringLiteral("Crédito Conta Corrente"));
  for (const char* c : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
    m.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
  m.FieldByName(QStringLiteral("CODIGO_INDICE")).SetAsInteger(1);
  // Reopened so that the suggested value rests on the rows now in the table.
  AbreDoTitulo(*Q_Total_Modalidade);
  // Suggests the updated value less the rows that are neither rejected nor paid. With 1000
  // updated, VALOR_TOTAL 600 and 200 of it paid, the row starts at 1000 - (600 - 200) = 600.
  m.FieldByName(QStringLiteral("VALOR"))
      .SetAsFloat(Num(t.FieldByName(QStringLiteral("VALOR_ATUALIZADO"))) -
                  (Num(Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_TOTAL"))) -
                   Num(Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")))));
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ tipo_conta FROM KOLVA_MAT.FORNECEDOR WHERE codigo_fornecedor = :codigo_fornecedor"));
  const QString codigo = DBEdit2->Text().trimmed();
  // A blank supplier code is sent as null; in SQL an equality with null matches no row, so the
  // query comes back empty and the account type falls to "1".
  q.ParamByName(QStringLiteral("codigo_fornecedor")).SetValue(codigo.isEmpty() ? rtl::Variant() : rtl::Variant(static_cast<double>(codigo.toLongLong())));
  q.Open();
  const bool poupanca = !q.IsEmpty() && q.Fields(0).AsString() == QLatin1String("2");
  // "2" is set only when the supplier's register says so; no supplier, or another value there,
  // gives "1". The single digit is turned into "01" or "02" before a post with payment form 45 or
  // 47 at bank 237 or 341.
  m.FieldByName(QStringLiteral("TIPO_CONTA")).SetAsString(poupanca ? QStringLiteral("2") : QStringLiteral("1"));
}

// Checks the payee's document against the person type, and only when the setting validar_cnpj_cpf
// is 1.
void TF_Titulo_Pagar_Detalhe::VerificaFavorecidoModalidade(db::TDataSet& m) {
  if (ConfigKolva(QStringLiteral("validar_cnpj_cpf")).toInt() != 1) return;
  const QString nome = Texto(m, "RAZAO_SOCIAL_FAVORECIDO").trimmed();
  const QString documento = Texto(m, "CNPJ_CPF_FAVORECIDO").trimmed();
  // A row with neither name nor document passes. A name alone goes on and fails below for want of
  // a document.
  if (nome.isEmpty() && documento.isEmpty()) return;
  // Only "J" leads to the CNPJ check; another type, or none, is checked as a CPF.
  if (Texto(m, "TIPO_PESSOA_FAVORECIDO") == QLatin1String("J")) {
    if (documento.isEmpty() || !TCheckCGC(documento)) ui::Erro(QStringLiteral("CNPJ do Favorecido inválido !"));
  } else if (documento.isEmpty() || !TCheckCPF(documento)) {
    ui::Erro(QStringLiteral("CPF do Favorecido inválido !"));
  }
}

// The steps build on one another: the first may rewrite the account type, and the modality window
// works on its slip fields before the slip value is compared. The window may be absent, so each
// use of it is guarded.
void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeBeforePost(db::TDataSet& m) {
  db::TDataSet& t = Titulo();
  const db::TField& banco = m.FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
  // A null bank becomes 0, matches none of the bank rules and is reported in step 6.
  const int b = banco.IsNull() ? 0 : static_cast<int>(banco.AsInteger());
  const db::TField& bancoFornecedor = m.FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
  const int f = bancoFornecedor.IsNull() ? 0 : static_cast<int>(bancoFornecedor.AsInteger());
  const QString modalidade = Texto(m, "MODALIDADE_PAGAMENTO");
  bool numero = false;
  const int mn = modalidade.trimmed().toInt(&numero);
  // The ranges below need a number, so "05" is compared as 5. A form that is not a number becomes
  // -1, which lies in no range, and so does not escape the payee check.
  const int mNum = numero ? mn : -1;
  IJanelaDetalheTitulo* janela = JanelaModalidade();

  // 1. The payee and the instant-payment keys, by paying bank.
  switch (b) {
    case 237:
      ChecaPix(m, true);
      VerificaFavorecidoModalidade(m);
      break;
    case 399:
      // At this bank the payee check depends on FINALIDADE_DOC and not on the payment form.
      if (Texto(m, "FINALIDADE_DOC").trimmed() != QLatin1String("22")) VerificaFavorecidoModalidade(m);
      break;
    case 1:
      // The listed payment forms go without the payee check: with bank 1, form "16" skips it and
      // "03" runs it. The next three banks work the same way with their own lists.
      if (!(mNum == 11 || NaFaixa(mNum, {{16, 18}, {21, 24}}))) VerificaFavorecidoModalidade(m);
      break;
    case 275:
      if (!NaFaixa(mNum, {{16, 18}, {22, 27}})) VerificaFavorecidoModalidade(m);
      break;
    case 409:
      if (!NaFaixa(mNum, {{5, 7}})) VerificaFavorecidoModalidade(m);
      break;
    case 341:
      if (!(NaFaixa(mNum, {{16, 19}}) || mNum == 22 || mNum == 25 || mNum == 27 || mNum == 28)) VerificaFavorecidoModalidade(m);
      ChecaPix(m, false);
      break;
    default:
      break;
  }
  // 2. The slip fields of the modality window.
  if (janela) janela->SetaValorCampoBoleto(true);
  // 3. The rows together may not pay more than the title's net value.
  AbreDoTitulo(*Q_Total_Modalidade);
  // Rejected and already paid rows are left out, so what remains is the value still to be paid
  // according to the table.
  double total = Num(Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_TOTAL"))) -
                 Num(Q_Total_Modalidade->FieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")));
  const db::TField& valor = m.FieldByName(QStringLiteral("VALOR"));
  // An edited row is already in the total with its old value, which is exchanged for the new one:
  // with a total of 500, changing a row from 100 to 150 gives 550. An inserted row is not in the
  // table yet and is just added.
  if (m.State() == db::TDataSetState::dsEdit) total = total - Num(valor.OldValue()) + Num(valor);
  else if (m.State() == db::TDataSetState::dsInsert) total += Num(valor);
  // Both sides are rounded to cents because sums of doubles carry tiny remainders: 0.1 + 0.2 comes
  // out slightly above 0.3 and would be refused against a title of 0.30.
  if (Centavos(Num(t.FieldByName(QStringLiteral("VALOR_LIQUIDO")))) < Centavos(total)) {
    ui::MessageDlg(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"), ui::mtWarning, ui::mbOK);
    if (janela) janela->FocaValor();
    // Abort raises the silent exception, so the post stops with no second message. The focus is
    // set before it because nothing after it runs.
    rtl::Abort();
  }
  // 4. The value read from the slip must be one of the title's values.
  const double documento = Centavos(Num(m.FieldByName(QStringLiteral("VALOR_DOCUMENTO"))));
  // A row with no slip value, or with supplier bank 33, is not compared.
  if (f != 33 && documento > 0) {
    // Both sides are reduced to two decimals, which is what allows the doubles to be compared for
    // equality.
    auto valorTitulo = [&](const char* c) { return CentavosTexto(Num(t.FieldByName(QString::fromLatin1(c)))); };
    // One match is enough: a slip of 150.00 passes when VALOR_ATUALIZADO is 150.00, even if VALOR
    // is 140.00.
    if (documento != valorTitulo("VALOR") && documento != valorTitulo("VALOR_ABERTO") && documento != valorTitulo("VALOR_ATUALIZADO")) {
      ui::MessageDlg(QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!"),
                     ui::mtWarning, ui::mbOK);
      if (janela) janela->FocaModalidade();
      rtl::Abort();
    }
  }
  // 5. A transfer to an account at bank 237 carries that bank's check digits.
  if (f == 237 && modalidade == QLatin1String("31")) {
    const QString conta = Texto(m, "CONTA_CORRENTE_FORNECEDOR");
    if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
      ui::Advertencia(QStringLiteral("Atenção! A Conta Corrente informada(") + conta +
                      QStringLiteral(") possui caracteres especiais. Verifique o cadastro de Entidades!"));
    // Both digits are calculated from the agency and account numbers and replace whatever was
    // typed or came from the supplier's register.
    m.FieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR")).SetAsString(DVModulo11Peso7(Texto(m, "CODIGO_AGENCIA_FORNECEDOR")));
    m.FieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).SetAsString(DVModulo11Peso7(conta));
  }
  // 6. The paying bank.
  if (banco.IsNull()) ui::Erro(QStringLiteral("É necessário informar o Banco! "));
  // 7. Payment forms only between accounts of the same bank, or of different banks.
  if (b == 399) {
    // A row without a supplier bank has f = 0, which differs from 399. It therefore draws the
    // warning for the same-bank forms and passes the test for different banks.
    if (Em(modalidade, {"01", "02", "05", "07", "34", "30"}) && f != b)
      ui::Advertencia(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"));
    if (Em(modalidade, {"03", "31"}) && f == b)
      ui::Advertencia(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
  } else if (b == 409) {
    if (Em(modalidade, {"02", "03", "04"}) && f != 409)
      ui::Advertencia(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."));
  }
  // 8. Clean-up and the bank code of the slip.
  db::TField& codigoBanco = m.FieldByName(QStringLiteral("CODIGO_BANCO"));
  // For bank 33 the slip bar code is kept with forms 11, 30 and 31; with other forms it is
  // cleared, so a code left from an earlier choice of form is not saved.
  if (b == 33 && !Em(modalidade, {"11", "30", "31"})) m.FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).Clear();
  // The layout name comes from the modality window, so this block is skipped when there is none.
  if (b == 237 && janela && janela->LeiautePagfor() == QLatin1String("CNAB 240")) {
    // Filled only when empty, so a bank code already in the row is kept.
    if (codigoBanco.IsNull()) codigoBanco.SetAsInteger(b);
    if (modalidade == QLatin1String("11")) ChecaBoleto(m);
  }
  // 9. Bank 756.
  if (b == 756) {
    // Bank 756 has no case in step 1, so its payee check is made here, after the value checks.
    VerificaFavorecidoModalidade(m);
    if (codigoBanco.IsNull()) codigoBanco.SetAsInteger(b);
    if (modalidade == QLatin1String("11")) ChecaBoleto(m);
    // These fields go with payment form 16. The parameter's code and description are joined
    // columns that are not stored; they are cleared together with the stored ID so that the screen
    // does not show a parameter the row no longer has.
    if (modalidade != QLatin1String("16"))
      for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"})
        m.FieldByName(QString::fromLatin1(c)).Clear();
  }
}

// Adds a row by one of two routes, set by utiliza_devolucao: either this handler inserts the row
// and shows the window, or NovoRegistro of the window receives the dataset. In both, the title is
// dealt with before the row, because the new row copies the title's number on insertion.
void TF_Titulo_Pagar_Detalhe::SpeedButton1Click(ui::TObject*) {
  db::TDataSet& t = Titulo();
  // The window is asked for only with the button enabled and the title in editing; otherwise the
  // click just refreshes the rows.
  if (IJanelaDetalheTitulo* janela = SpeedButton1->Enabled() && Editando() ? JanelaModalidade() : nullptr) {
    if (Lista->utiliza_devolucao == 1) {
      Gravar(t);
      Q_Titulo_Modalidade->Insert();
      janela->MostraModal();
    } else {
      Grava();
      // The title may be out of edit state after Grava, so it is put back before the window opens.
      if (!Editando()) t.Edit();
      janela->NovoRegistro(Q_Titulo_Modalidade);
    }
  }
  // Done before the rows are reopened, since their AfterOpen may write the portfolio value into
  // the title.
  if (!v_nota_entrada_fechado && t.Active() && !Editando()) t.Edit();
  AbreDoTitulo(*Q_Titulo_Modalidade);
  AbreDoTitulo(*Q_Total_Modalidade);
}

// Changes the current row by the same two routes as adding one. An empty list or a missing window
// ends the click before anything is touched.
void TF_Titulo_Pagar_Detalhe::SpeedButton2Click(ui::TObject*) {
  if (Q_Titulo_Modalidade->IsEmpty()) return;
  IJanelaDetalheTitulo* janela = JanelaModalidade();
  if (!janela) return;
  db::TDataSet& t = Titulo();
  if (Lista->utiliza_devolucao == 1) {
    // Only a title still being inserted is posted first; one that exists already has the record
    // the modality row refers to.
    if (t.State() == db::TDataSetState::dsInsert) Gravar(t);
    Q_Titulo_Modalidade->Edit();
    janela->MostraModal();
  } else {
    if (t.State() == db::TDataSetState::dsInsert) {
      Grava();
      if (!Editando()) t.Edit();
    }
    janela->AlteraRegistro(Q_Titulo_Modalidade);
  }
  // Reopened whatever the outcome in the window, so the grid and the totals show what the table
  // holds.
  AbreDoTitulo(*Q_Titulo_Modalidade);
  AbreDoTitulo(*Q_Total_Modalidade);
}

void TF_Titulo_Pagar_Detalhe::SpeedButton3Click(ui::TObject*) {
  // The test of HaJanelaModalidade covers the call further down, which uses the result of
  // JanelaModalidade without testing it for null.
  if (!SpeedButton3->Enabled() || !HaJanelaModalidade() || Q_Titulo_Modalidade->IsEmpty()) return;
  if (Lista->utiliza_devolucao == 1) {
    ExcluiNaDevolucao(*Q_Titulo_Modalidade);
  } else {
    JanelaModalidade()->ExcluiRegistro(Q_Titulo_Modalidade);
  }
  // Reopening recalculates what is left to assign, so the value of the deleted row can turn the
  // Add button on again.
  AbreDoTitulo(*Q_Titulo_Modalidade);
  AbreDoTitulo(*Q_Total_Modalidade);
}

void TF_Titulo_Pagar_Detalhe::DBGrid3DblClick(ui::TObject* Sender) {
  // SpeedButton2Click does not look at the button's state, so a double click tests it here.
  if (SpeedButton2->Enabled()) SpeedButton2Click(Sender);
}
