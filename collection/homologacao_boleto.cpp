/*
 * Guards the slip layout of a bank account against changes made after it was homologated. The
 * settings that shape a slip are joined into one key with "|" between values; while the account is
 * pending, that key is stored scrambled with its homologation row, and once it is homologated the
 * stored key is decoded and compared with a fresh one. Differences become rows in a divergence
 * table, per title and user. One static table drives both the order of the key and the names of
 * the differing fields. ValidaHomologacaoBoleto must run first for ExisteDivergenciaHomologacao to
 * report on the current settings.
 */
#include "collection/homologacao_boleto.h"

#include "core/u_kolva.h"
#include "core/u_kolva_codifica.h"
#include "core/u_kolva_sys.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"

namespace collection {

namespace {

// The mark '-' stands for a position that has a label but reads no value of its own.
struct TCampoChave {
  char origem;   // ' ' the slip row, 'F' financial parameters, 'P' parameters, 'O' observation,
                 // 'A' agency post, 'D' agency data (six values in one text)
  const char* coluna;
  const char* rotulo;
};

// The order of these rows is the format of the stored keys, which are compared by position.
// Adding, removing or moving a row that yields a value makes the keys already stored differ from
// new ones, until they are stored again. The 'D' row is the 47th and its text fills positions 47
// to 52, so the five '-' rows must stay right behind it to keep the labels in step with the
// values.
const TCampoChave kCampos[] = {
    {' ', "NUMERO_DOCUMENTO_BOLETO", "Número Documento"},
    {' ', "IMPRESSAO_VENCIMENTO_FAT", "Impressão Vencimento"},
    {' ', "COMPLEMENTO_CEDENTE", "Complemento Cedente"},
    {' ', "VALOR_MINIMO_BOLETO", "Valor Mínimo Boleto"},
    {' ', "NAO_EMITE_BOLETO_FATURAMENTO", "Não Imprimir/Enviar Boleto no Faturamento"},
    {' ', "TAXA_ADICIONAL", "Taxa Adicional"},
    {' ', "PERCENTUAL_MORA_DIARIA", "Mora Diária"},
    {' ', "LOCAL_PAGAMENTO", "Local Pagamento"},
    {' ', "CARTEIRA", "Carteira"},
    {' ', "CARTEIRA_IMPRESSAO", "Carteira Boleto"},
    {' ', "ESPECIE_BOLETO", "Espécie Boleto"},
    {' ', "NOME_CEDENTE", "Nome Cedente"},
    {' ', "IMPRIME_ENDERECO_CEDENTE", "Imprime Endereço Cedente"},
    {' ', "ENDERECO_CEDENTE", "Endereço Cedente"},
    {' ', "IMPRIME_SACADOR_AVALISTA", "Imprime Sacador Avalista"},
    {' ', "USO_BANCO_COBRANCA", "Uso Banco"},
    {' ', "IMPRIME_DIGITO_VERIFICADOR", "Imprime Dígito Verificador"},
    {' ', "NOSSO_NUMERO_REGRA_PADRAO", "Seguir Regra Padrão para o Nosso Número"},
    {' ', "ACEITE_COBRANCA", "Aceite"},
    {' ', "CODIGO_CEDENTE_FORMATADO", "Código Cedente Formatado"},
    {' ', "CODIGO_CEDENTE", "Código Cedente"},
    {' ', "DIGITO_CEDENTE", "Dígito Cedente"},
    {' ', "CODIGO_EMPRESA_BANCO", "Código Empresa Banco"},
    {' ', "IDENTIFICACAO_EMPRESA_COBRANCA", "Identificação Empresa"},
    {' ', "SEQ_CONTA_CORRENTE_DEFAULT", "Sequencial Conta Corrente Default"},
    {' ', "CONTA_CORRENTE_DEFAULT", "Conta Corrente Default"},
    {' ', "DIGITO_CONTA_CORRENTE_DEFAULT", "Dígito Conta Corrente Default"},
    {' ', "TIPO_CONTA", "Tipo Conta"},
    {' ', "MULTA", "Multa"},
    {' ', "TIPO_IDENTIFICADOR_BOLETO", "Tipo Identificador Boleto"},
    {' ', "COBRANCA_REGISTRADA", "Cobrança Registrada"},
    {' ', "TIPO_COBRANCA_CARTEIRA", "Tipo Cobrança"},
    {' ', "CIP", "CIP"},
    {' ', "BOLETO_RESPONSABILIDADE", "Responsabilidade Boleto"},
    {' ', "DIAS_PROTESTO", "Dias Protesto"},
    {' ', "CODIGO_CONVENIO_PAGAMENTO", "Convênio Pagamento"},
    {' ', "LINHA_DIGITAVEL_RECIB_PAGADOR", "Imprime Linha Digitável no Recibo do Pagador"},
    {' ', "OPERACAO_DAYCOVAL", "Operação DAYCOVAL"},
    {' ', "CODIGO_CEDENTE_DAYCOVAL", "Código Cedente DAYCOVAL"},
    {' ', "DIGITO_CEDENTE_DAYCOVAL", "Dígito Cedente DAYCOVAL"},
    {' ', "NOME_BENEFICIARIO", "Nome Beneficiário"},
    {'F', "IMPRIME_COMPROVANTE_ENTREGA", "Imprime Comprovante Entrega"},
    {'O', "", "Observação"},
    {'A', "", "Posto Agência"},
    {' ', "SEQ_CONTA_CORRESPONDENTE", "Conta Correspondente"},
    {' ', "BANCO_CORRESPONDENTE", "Banco Correspondente"},
    {'D', "", "Agencia Default"},
    {'-', "", "Dígito Agência Default"},
    {'-', "", "Agência Correspondente"},
    {'-', "", "Dígito Agência Correspondente"},
    {'-', "", "Conta Correspondente"},
    {'-', "", "Dígito Conta Correspondente"},
    {'P', "DESCONTO_ABATIMENTO_BOLETO", "Desconto Abatimento Boleto"},
    {' ', "NOSSO_NUMERO_INI", "Início Faixa"},
    {' ', "NOSSO_NUMERO_FIM", "Fim Faixa"},
    {' ', "PREFIXO_BOLETO", "Prefixo/Código Convenio"},
    {' ', "QUANTIDADE_RESTA_MSG", "Quantidade para Aviso"},
    {' ', "FLAG_MENSAGEM", "Exibir Aviso de Término da Faixa"},
};

const QString kCaptionErro = QStringLiteral(".:: Erro ::.");

// The loaded homologation row; held for one run only.
struct THomologacaoBoleto {
  double Id_homologacao_boleto = 0;
  rtl::Variant Homologado;
  QString Chave_boleto;
  QString Versao_chave_boleto;
  // Comes from the slip being checked, not from the homologation row; it is the title under which
  // divergences and history are filed.
  double Sequencial_titulo_receber = 0;
  double Id_especie_cobranca = 0;
  double sequencial_conta_corrente = 0;
};

// Null and empty text are treated alike, so a flag that was never filled counts as pending.
bool Vazio(const rtl::Variant& v) { return v.isNull() || v.toString().isEmpty(); }

// Adds one row for each difference. The values are passed in clear text, unlike the key, which is
// stored scrambled.
void InsereDivergencia(const THomologacaoBoleto& h, const QString& usuario, const QString& campo, const QString& antigo,
                       const QString& novo) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "INSERT /*PRG# 9070*/ INTO KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
      "SEQUENCIAL_TITULO_RECEBER, USUARIO, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) "
      "VALUES (:SEQUENCIAL_CONTA_CORRENTE, :ID_ESPECIE_COBRANCA, :SEQUENCIAL_TITULO_RECEBER, :USUARIO, :CAMPO_ALTERADO, "
      ":VALOR_ANTIGO, :VALOR_NOVO)"));
  q.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(h.sequencial_conta_corrente);
  q.ParamByName(QStringLiteral("ID_ESPECIE_COBRANCA")).SetValue(h.Id_especie_cobranca);
  q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(h.Sequencial_titulo_receber);
  q.ParamByName(QStringLiteral("USUARIO")).SetValue(usuario);
  q.ParamByName(QStringLiteral("CAMPO_ALTERADO")).SetValue(campo);
  q.ParamByName(QStringLiteral("VALOR_ANTIGO")).SetValue(antigo);
  q.ParamByName(QStringLiteral("VALOR_NOVO")).SetValue(novo);
  q.ExecSQL();
}

// Expects the key already scrambled, or empty. The homologation row is updated and a history row
// is added on every call, so each check of a pending account leaves its own trace.
void GravaChave(const THomologacaoBoleto& h, const QString& chave, const QString& usuario) {
  // The server's time is read once, so the key and its history row carry the same moment.
  const rtl::TDateTime agora = DataHoraServidor();
  // A version text that isn't a whole number is saved as 1; "2" stays 2.
  int64_t versao = 1;
  bool ok = false;
  const int64_t lida = h.Versao_chave_boleto.toLongLong(&ok);
  if (ok) versao = lida;
  db::TQuery u;
  // NVL turns a missing flag into 0 and leaves an existing one as it is: storing a key never
  // homologates the account.
  u.SQL.SetText(QStringLiteral(
      "UPDATE /*PRG# 9070*/ KOLVA_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO = :CHAVE_BOLETO, HOMOLOGADO = NVL(HOMOLOGADO, 0), "
      "DATA_CHAVE_BOLETO = :DATA, USUARIO_CHAVE_BOLETO = :USUARIO, VERSAO_CHAVE_BOLETO = :VERSAO "
      "WHERE ID_HOMOLOGACAO_BOLETO = :ID_HOMOLOGACAO_BOLETO"));
  u.ParamByName(QStringLiteral("CHAVE_BOLETO")).SetValue(chave);
  u.ParamByName(QStringLiteral("DATA")).SetValue(rtl::Variant::fromDateTime(agora));
  u.ParamByName(QStringLiteral("USUARIO")).SetValue(usuario);
  u.ParamByName(QStringLiteral("VERSAO")).SetValue(versao);
  u.ParamByName(QStringLiteral("ID_HOMOLOGACAO_BOLETO")).SetValue(h.Id_homologacao_boleto);
  u.ExecSQL();
  db::TQuery i;
  i.SQL.SetText(QStringLiteral(
      "INSERT /*PRG# 9070*/ INTO KOLVA_FIN.HISTORICO_HOMOLOGACAO (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, "
      "ID_ESPECIE_COBRANCA, TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA) "
      "VALUES (KOLVA_FIN.SQ_HISTORICO_HOMOLOGACAO.NEXTVAL, :SEQUENCIAL_CONTA_CORRENTE, :ID_ESPECIE_COBRANCA, 'B', "
      ":SEQUENCIAL_TITULO_RECEBER, :USUARIO, :DATA)"));
  i.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(h.sequencial_conta_corrente);
  i.ParamByName(QStringLiteral("ID_ESPECIE_COBRANCA")).SetValue(h.Id_especie_cobranca);
  i.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(h.Sequencial_titulo_receber);
  i.ParamByName(QStringLiteral("USUARIO")).SetValue(usuario);
  i.ParamByName(QStringLiteral("DATA")).SetValue(rtl::Variant::fromDateTime(agora));
  i.ExecSQL();
}

// Compares by position, and only when both keys have the same number of values. With one value
// more or less, the positions after it would be shifted and unchanged fields would be reported, so
// a different count gives a single row and a warning instead.
void ComparaChave(const THomologacaoBoleto& h, const QString& chaveNova, const QString& usuario) {
  // "D" reverses the "E" with which the key was scrambled before it was stored. An empty key is
  // not decoded and stands for no values.
  const QStringList antigos = h.Chave_boleto.isEmpty()
                                  ? QStringList()
                                  : SeparaTexto(CodificaTexto(QStringLiteral("D"), h.Chave_boleto, QString()), QStringLiteral("|"));
  const QStringList novos = SeparaTexto(chaveNova, QStringLiteral("|"));
  if (antigos.size() == novos.size()) {
    const QStringList& rotulos = RotulosChaveHomologacao();
    // The label of position i is the table's row i. If the 29th value changes from 2 to 3, the row
    // says "Multa", old "2", new "3". A value that itself contains "|" adds positions, so the list
    // can outgrow the labels; the position's number, counted from 1, is then used as the name.
    for (int i = 0; i < novos.size(); ++i)
      if (antigos[i] != novos[i])
        InsereDivergencia(h, usuario, i < rotulos.size() ? rotulos[i] : QString::number(i + 1), antigos[i], novos[i]);
  } else {
    InsereDivergencia(h, usuario, QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"),
                      QString::number(antigos.size() - 1), QString::number(novos.size() - 1));
    ui::MessageBoxFlags(QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"),
                        kCaptionErro, ui::MB_OK | ui::MB_ICONWARNING);
  }
}

}  // namespace

// Includes the labels of the '-' rows, so there are more labels than rows that yield a value. The
// texts are read as UTF-8 because of their accents, whereas the column names are plain ASCII.
const QStringList& RotulosChaveHomologacao() {
  static const QStringList rotulos = [] {
    QStringList r;
    for (const auto& c : kCampos) r << QString::fromUtf8(c.rotulo);
    return r;
  }();
  return rotulos;
}

// An empty value still keeps its place between two separators, so clearing a setting shows up as a
// change of that field and not as a different count. A '-' row adds nothing, not even an empty
// place, because dadosAgencia is expected to bring its own separators for the six agency values.
QString MontaChaveHomologacao(const TLinhaBoleto& linha, const TLinhaBoleto& financeiro, const TLinhaBoleto& parametros,
                              const QString& dadosAgencia, const QString& postoAgencia, const QString& observacao) {
  QStringList valores;
  for (const auto& c : kCampos) {
    const QString coluna = QString::fromLatin1(c.coluna);
    switch (c.origem) {
      case ' ': valores << linha.Texto(coluna); break;
      case 'F': valores << financeiro.Texto(coluna); break;
      case 'P': valores << parametros.Texto(coluna); break;
      case 'O': valores << observacao; break;
      case 'A': valores << postoAgencia; break;
      case 'D': valores << dadosAgencia; break;
      default: break;   // the other agency values travel inside the agency data
    }
  }
  return valores.join(QLatin1Char('|'));
}

void ValidaHomologacaoBoleto(const TEntradaHomologacao& e) {
  const TLinhaBoleto& l = e.Linha;
  // Without a slip row nothing is touched, and divergences recorded earlier remain.
  if (l.Vazia()) return;
  const QString usuario = UsuarioBanco();
  const double titulo = l.Numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
  {
    // The user's earlier rows for this title go first, even when no homologation row is found
    // below. Otherwise a difference that has since been corrected would still be reported. Rows
    // that other users recorded for the same title are kept.
    db::TQuery d;
    d.SQL.SetText(QStringLiteral(
        "DELETE /*PRG# 9070*/ FROM KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
        "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER AND USUARIO = :USUARIO"));
    d.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(titulo);
    d.ParamByName(QStringLiteral("USUARIO")).SetValue(usuario);
    d.ExecSQL();
  }
  // A slip issued through a correspondent bank is checked against the homologation of the
  // correspondent account; the default account counts only when there is none.
  const rtl::Variant conta = l.Nulo(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")) ? l.Valor(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))
                                                                               : l.Valor(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"));
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 9070*/ ID_HOMOLOGACAO_BOLETO, HOMOLOGADO, CHAVE_BOLETO, VERSAO_CHAVE_BOLETO, ID_ESPECIE_COBRANCA, "
      "SEQUENCIAL_CONTA_CORRENTE FROM KOLVA_FIN.HOMOLOGACAO_BOLETO "
      "WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE"));
  q.ParamByName(QStringLiteral("ID_ESPECIE_COBRANCA")).SetValue(l.Valor(QStringLiteral("ID_ESPECIE_COBRANCA")));
  q.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(conta);
  q.Open();
  if (q.IsEmpty()) return;   // a configuration without homologation goes unguarded

  THomologacaoBoleto h;
  h.Id_homologacao_boleto = q.FieldByName(QStringLiteral("ID_HOMOLOGACAO_BOLETO")).AsFloat();
  h.Homologado = q.FieldByName(QStringLiteral("HOMOLOGADO")).Value();
  h.Chave_boleto = q.FieldByName(QStringLiteral("CHAVE_BOLETO")).AsString();
  h.Versao_chave_boleto = q.FieldByName(QStringLiteral("VERSAO_CHAVE_BOLETO")).AsString();
  h.Id_especie_cobranca = q.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).AsFloat();
  h.sequencial_conta_corrente = q.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsFloat();
  h.Sequencial_titulo_receber = titulo;
  q.Close();
  // Rows that never had a version are treated as version 1, the only one for which a key is built
  // here.
  if (h.Versao_chave_boleto.isEmpty() || h.Versao_chave_boleto == QLatin1String("0")) h.Versao_chave_boleto = QStringLiteral("1");

  // For another version the key stays empty: a pending account then gets an empty key stored, and
  // a homologated one is not compared at all.
  const bool versao1 = h.Versao_chave_boleto == QLatin1String("1");
  const QString chave = versao1 ? MontaChaveHomologacao(l, e.ParametrosFinanceiro, e.Parametros, e.DadosAgencia,
                                                        e.PostoAgencia, e.Observacao)
                                : QString();
  // Null, empty and 0 mean pending; any other value counts as homologated. While pending, the
  // latest settings replace the stored key on each call, so the key that remains at homologation
  // is that of the last slip checked before it.
  if (Vazio(h.Homologado) || h.Homologado.toString() == QLatin1String("0")) {
    const QString embaralhada = chave.isEmpty() ? QString() : CodificaTexto(QStringLiteral("E"), chave, QString());
    GravaChave(h, embaralhada, usuario);
    // Shown on every call for a pending account, after the key has been stored, so closing the box
    // can't undo the update.
    ui::MessageBoxFlags(QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"), ui::kCaptionAdvertencia,
                        ui::MB_OK | ui::MB_ICONWARNING);
  } else if (versao1) {
    // The stored key is only read here. A divergence keeps being recorded on each check until the
    // settings return to the homologated ones or the key is stored again.
    ComparaChave(h, chave, usuario);
  }
}

// Reads the rows left by the latest ValidaHomologacaoBoleto for this title. The filter uses the
// database's own user function, while the rows were written with UsuarioBanco(), so the two must
// give the same name, including its case, for a row to be found.
bool ExisteDivergenciaHomologacao(double sequencialTitulo) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "select /*PRG# 9070*/ count(1)qtde from kolva_fin.divergencia_homologacao_boleto "
      "where sequencial_titulo_receber = :sequencial_titulo_receber and usuario = user"));
  q.ParamByName(QStringLiteral("sequencial_titulo_receber")).SetValue(sequencialTitulo);
  q.Open();
  // A count without grouping returns one row even when nothing matches, so no test for an empty
  // result is needed.
  return q.FieldByName(QStringLiteral("qtde")).AsInteger() > 0;
}

}  // namespace collection
