/*
 * Issues the bank slips of the receivable titles listed in KOLVA.CLAUSULA_IN and queues the
 * e-mails that carry them. GerarBoleto walks the selection: for a title it reuses the stored slip,
 * or takes an our-number, maps the title, makes the PDF and stores it, then calls
 * GerarNotificacaoEnvioBoleto. The writes run in short groups opened by AbreGrupo and committed by
 * FechaGrupo, and a group is closed before a message box here waits for the user. The members
 * ending in Lote_ belong to one call: counts for the messages, caches and the shared composer.
 */
#include "collection/u_edoc_impressao_boleto.h"

#include "bankslip/forms/boleto.h"
#include "collection/boleto_armazenamento.h"
#include "collection/boleto_cobrebemx.h"
#include "collection/homologacao_boleto.h"
#include "collection/u_mensagem_nosso_numero.h"
#include "collection/u_rel_divergencia_homologacao.h"
#include "core/f_notify.h"
#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <cmath>
#include <memory>

namespace {

// The selection of the titles to issue. Account: the title's own account, else the bank's default
// one; the correspondent account is the title's SEQ_CONTA_CORRESPONDENTE.
const char kSqlBoletoLaser[] = R"SQL(SELECT /*PRG# 9070*/ t.*,
       CASE WHEN t.DIAS_PROTESTO > 0 THEN TO_CHAR(t.DATA_VENCIMENTO + t.DIAS_PROTESTO, 'DD/MM/RRRR') END DATA_PROTESTO,
       ROUND(t.VALOR * t.DESCONTO / 100, 2) VALOR_DESCONTO,
       TO_CHAR(t.DATA_VENCIMENTO, 'DDD') || SUBSTR(TO_CHAR(t.DATA_VENCIMENTO, 'YYYY'), 4, 1) VENCIMENTO_JULIANO,
       KOLVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(t.CODIGO_BANCO, t.CODIGO_CEDENTE || t.DIGITO_CEDENTE) CODIGO_CEDENTE_FORMATADO
  FROM (SELECT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_EMISSAO, T.NUMERO_TITULO_BANCO, T.DESCONTO, T.DATA_DESCONTO, T.MORA_DIARIA,
               T.SUPPLIER_CODIGO_AUTORIZACAO, T.SEQ_CONTA_CORRESPONDENTE, T.BANCO_CORRESPONDENTE,
               T.CODIGO_EMPRESA_LOCAL EMPRESA_LOCAL, NVL(T.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO,
               CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN NVL(P.NUMERO_PEDIDO, T.NUMERO_TITULO)
                                              WHEN 'N' THEN NVL(TO_CHAR(N.NOTA_SAIDA), T.NUMERO_TITULO)
                                              ELSE T.NUMERO_TITULO END NUMERO_TITULO,
               CASE B.NUMERO_DOCUMENTO_BOLETO
                    WHEN 'P' THEN NVL((SELECT MIN(PR.NUMERO_PEDIDO) FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KOLVA_VEN.PEDIDO PR
                                        WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                                          AND PR.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO), T.NUMERO_TITULO)
                    WHEN 'N' THEN NVL((SELECT TO_CHAR(MIN(NR.NOTA_SAIDA)) FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KOLVA_MAT.NOTA_SAIDA NR
                                        WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                                          AND NR.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA), T.NUMERO_TITULO)
                    ELSE T.NUMERO_TITULO END NUMERO_DOCUMENTO,
               CASE WHEN :OPCAO_VALOR = 2 THEN :DATA_BASE
                    WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL ELSE T.DATA_VENCIMENTO END DATA_VENCIMENTO,
               TO_CHAR(CASE WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL ELSE T.DATA_VENCIMENTO END, 'DDMMYY') DATA_VENCIMENTO_HSBC,
               NVL(CASE WHEN :OPCAO_VALOR = 0 THEN T.VALOR
                        WHEN :OPCAO_VALOR = 1 THEN KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER,
                                 CASE WHEN NVL(T.CODIGO_INDICE, 1) = 1 THEN TRUNC(SYSDATE) ELSE :DATA_BASE END)
                        ELSE KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) END, 0) VALOR,
               ROUND(T.VALOR * T.MULTA / 100, 2) VALOR_MULTA,
               CL.RAZAO_SOCIAL, CL.RAZAO_SOCIAL NOME_CLIENTE,
               REPLACE(REPLACE(REPLACE(CL.CGC, '.', ''), '/', ''), '-', '') CNPJ_CLIENTE, CL.TIPO_PESSOA TIPO_INSCRICAO,
               CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL
                    THEN CL.ENDERECO_COBRANCA || ', ' || CL.NUMERO_COBRANCA ELSE CL.ENDERECO || ', ' || CL.NUMERO END ENDERECO,
               CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL THEN CL.BAIRRO_COBRANCA ELSE CL.BAIRRO END BAIRRO,
               KOLVA.SO_NUMERO(CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL
                                    THEN CL.CEP_COBRANCA ELSE CL.CEP END) CEP,
               CI.NOME CIDADE, CI.UF,
               T.CODIGO_CLIENTE, P.CODIGO_REPRESENTANTE, T.CODIGO_CLIENTE || '/' || P.CODIGO_REPRESENTANTE CODIGO_CLIENTE_REPRESENTANTE,
               T.CODIGO_EMPRESA, EM.CGC CNPJ, EM.RAZAO_SOCIAL NOME_EMPRESA, EM.EMAIL_FINANCEIRO,
               CASE WHEN EMC.CEP IS NOT NULL THEN EMC.CEP || ' ' || EMC.CIDADE || ' ' || EMC.UF
                    ELSE EM.CEP || ' ' || EM.CIDADE || ' ' || EM.UF END COMPLEMENTO_CEDENTE,
               T.CODIGO_BANCO, B.NUMERO_DOCUMENTO_BOLETO,
               CASE WHEN T.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN BC.LOCAL_PAGAMENTO ELSE B.LOCAL_PAGAMENTO END LOCAL_PAGAMENTO,
               E.CODIGO_CARTEIRA CARTEIRA, E.VALOR_MINIMO VALOR_MINIMO_BOLETO, E.TAXA_ADICIONAL, E.MULTA, E.PERCENTUAL_MORA_DIARIA,
               E.IMPRESSAO_VENCIMENTO_FAT, E.ID_ESPECIE_COBRANCA, NVL(E.NAO_EMITE_BOLETO_FATURAMENTO, 0) NAO_EMITE_BOLETO_FATURAMENTO,
               NVL(E.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO, NVL(E.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA,
               CASE WHEN CL.UTILIZA_MORA_DIARIA = 1 THEN CL.PERCENTUAL_MORA_DIARIA ELSE E.PERCENTUAL_MORA_DIARIA END / 100 MORA,
               W.CARTEIRA_IMPRESSAO, W.ESPECIE_BOLETO, W.DIAS_PROTESTO, NVL(W.TIPO_COBRANCA, 0) TIPO_COBRANCA_CARTEIRA,
               A.NOME NOME_CEDENTE, A.IMPRIME_ENDERECO_CEDENTE, A.USO_BANCO_COBRANCA, A.IMPRIME_DIGITO_VERIFICADOR,
               A.NOSSO_NUMERO_REGRA_PADRAO, A.ACEITE_COBRANCA, A.CODIGO_EMPRESA_BANCO, A.IDENTIFICACAO_EMPRESA_COBRANCA,
               A.UTILIZA_COBREBEMX, A.LINHA_DIGITAVEL_RECIB_PAGADOR, A.NOME_BENEFICIARIO, A.NOSSO_NUMERO_INI, A.NOSSO_NUMERO_FIM,
               A.PREFIXO_BOLETO, A.QUANTIDADE_RESTA_MSG, A.FLAG_MENSAGEM,
               A.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT, A.NUMERO_CONTA CONTA_CORRENTE_DEFAULT,
               A.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT, A.ID_TIPO_CONTA TIPO_CONTA, NVL(A.CIP, '000') CIP,
               CASE WHEN A.IMPRIME_ENDERECO_CEDENTE = 1
                    THEN A.ENDERECO || ',' || A.NUMERO || ' - ' || A.BAIRRO || ' - ' || A.CIDADE || ' - ' || A.UF || ' - CEP: ' || A.CEP
                    WHEN EMC.ENDERECO IS NOT NULL THEN EMC.ENDERECO || ', ' || EMC.NUMERO || ' ' || EMC.BAIRRO
                    ELSE EM.ENDERECO || ', ' || EM.NUMERO || ' ' || EM.BAIRRO END ENDERECO_CEDENTE,
               CASE WHEN T.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CTC.IMPRIME_SACADOR_AVALISTA ELSE A.IMPRIME_SACADOR_AVALISTA END IMPRIME_SACADOR_AVALISTA,
               CASE WHEN T.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CTC.SACADOR_AVALISTA ELSE A.SACADOR_AVALISTA END SACADOR_AVALISTA,
               NVL(CASE WHEN T.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CTC.CPF_CNPJ_AVALISTA ELSE A.CPF_CNPJ_AVALISTA END, EM.CGC) SACADOR_AVALISTA_CNPJ,
               CASE WHEN T.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CTC.BOLETO_RESPONSABILIDADE
                    ELSE NVL(A.BOLETO_RESPONSABILIDADE, 'B') END BOLETO_RESPONSABILIDADE,
               CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.CODIGO_EMPRESA_BANCO ELSE A.CODIGO_CEDENTE END CODIGO_CEDENTE,
               CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.DIGITO_EMPRESA_BANCO ELSE A.DIGITO_CEDENTE END DIGITO_CEDENTE,
               CT.CODIGO_CONVENIO_PAGAMENTO, CT.CODIGO_OPERACAO OPERACAO_DAYCOVAL,
               CASE WHEN CT.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.CODIGO_CEDENTE ELSE CC.CODIGO_CEDENTE END CODIGO_CEDENTE_DAYCOVAL,
               CASE WHEN CT.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.DIGITO_CEDENTE ELSE CC.DIGITO_CEDENTE END DIGITO_CEDENTE_DAYCOVAL,
               NVL(CC.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO,
               N.NOTA_SAIDA, N.SEQUENCIAL_NOTA_SAIDA, IC.COMPLEMENTO,
               NVL((SELECT SUM(CASE WHEN IB.TIPO_MODIFICACAO = 'S' THEN -1 ELSE 1 END *
                               TO_NUMBER(NVL(REPLACE(IT.COMPLEMENTO, ' ', ''), '0')))
                      FROM KOLVA_FIN.INSTRUCAO_TITULO IT, KOLVA_FIN.INSTRUCAO_COBRANCA IB
                     WHERE IT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                       AND IB.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
                       AND IB.CAMPO_MODIFICACAO = 'A' AND IB.TIPO_COMPLEMENTO = 'N'
                       AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.INSTRUCAO_BANCO X
                                        WHERE X.CODIGO_BANCO = T.CODIGO_BANCO
                                          AND X.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
                                          AND X.NAO_ENVIAR = 1)), 0) DESCONTO_ABATIMENTO,
               CASE WHEN T.CODIGO_BANCO = 756 THEN '001' ELSE KOLVA_FIN.PARCELA(T.SEQUENCIAL_TITULO_RECEBER) END PARCELA,
               ' ' INSTRUCAO, ' ' OBSERVACAO_ESPECIE
          FROM KOLVA_FIN.TITULO_RECEBER T
          JOIN KOLVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE
          JOIN KOLVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND E.TIPO = 'CO'
          LEFT JOIN KOLVA_FIN.CEP CP ON CP.CEP = CASE WHEN TRIM(CL.ENDERECO_COBRANCA || CL.NUMERO_COBRANCA) IS NOT NULL
                                                      THEN CL.CEP_COBRANCA ELSE CL.CEP END
          LEFT JOIN KOLVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CP.CODIGO_CIDADE
          LEFT JOIN KOLVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA
          LEFT JOIN KOLVA_FIN.INSTRUCAO_CLIENTE IC ON IC.CODIGO_CLIENTE = T.CODIGO_CLIENTE
          LEFT JOIN KOLVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO
          LEFT JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN KOLVA_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN KOLVA_FIN.CONTA_CORRENTE A ON A.SEQUENCIAL_CONTA_CORRENTE = NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)
          LEFT JOIN KOLVA_FIS.EMPRESA EMC ON EMC.CODIGO_EMPRESA = A.CODIGO_EMPRESA
          LEFT JOIN KOLVA_FIN.CONTA_CORRENTE CTC ON CTC.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRESPONDENTE
          LEFT JOIN KOLVA_FIN.AGENCIA AGC ON AGC.SEQUENCIAL_AGENCIA = CTC.SEQUENCIAL_AGENCIA
          LEFT JOIN KOLVA_FIN.BANCO BC ON BC.CODIGO_BANCO = AGC.CODIGO_BANCO
          LEFT JOIN KOLVA_FIN.CARTEIRA W ON W.CODIGO_CARTEIRA = E.CODIGO_CARTEIRA
          LEFT JOIN KOLVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN KOLVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO
         WHERE T.DATA_BAIXA IS NULL
         /*CRITERIO-00(I)*/ AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 10) /*CRITERIO-00(F)*/
         /*CRITERIO-01(I)*/ AND T.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 9) /*CRITERIO-01(F)*/
       ) t
)SQL";

// C is the title's account and CC the correspondent one. CC is joined on a parameter, so a null
// SEQ_CONTA_CORRESPONDENTE matches nothing and its columns come back null while the row itself
// stays. The NVL calls are needed because GREATEST gives null as soon as one of its arguments is
// null.
const char kSqlAgenciaBoleto[] = R"SQL(SELECT /*PRG# 9070*/ AG.CODIGO_AGENCIA CODIGO_AGENCIA_DEFAULT, AG.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT,
       C.NUMERO_CONTA NUMERO_CONTA_DEFAULT, C.DIGITO DIGITO_CONTA_DEFAULT, C.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT,
       AGC.CODIGO_AGENCIA CODIGO_AGENCIA_CORRESPONDENTE, AGC.DIGITO_AGENCIA DIGITO_AGENCIA_CORRESPONDENTE,
       CC.NUMERO_CONTA NUMERO_CONTA_CORRESPONDENTE, CC.DIGITO DIGITO_CONTA_CORRESPONDENTE,
       CC.PREFIXO_BOLETO PREFIXO_BOLETO_CORRESPONDENTE,
       GREATEST(NVL(C.POSTO_AGENCIA, '0'), NVL(CC.POSTO_AGENCIA, '0')) POSTO_AGENCIA
  FROM KOLVA_FIN.CONTA_CORRENTE C
  LEFT JOIN KOLVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  LEFT JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE
  LEFT JOIN KOLVA_FIN.AGENCIA AGC ON AGC.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
 WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE)SQL";

// Only creates, names and fills the query. Nothing is opened here: whoever uses it binds the
// parameters and opens it.
db::TQuery* Consulta(TF_eDocImpressaoBoleto* dono, const QString& nome, const QString& sql) {
  auto* q = dono->Make<db::TQuery>();
  q->Name = nome;
  q->SQL.SetText(sql);
  return q;
}

// The inner join on PARAMETROS with ENVIAR_EMAIL_BOLETO = 1 is what leaves the result empty for a
// company that does not mail its slips. The text, the process, the company and the invoice are
// left joined, so a missing one gives null columns, not a missing row; a null REMETENTE_DEFAULT
// later means that nothing is queued.
const char kSqlDadosEmail[] = R"SQL(SELECT /*PRG# 9070*/ P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, AT.ASSUNTO, AT.MENSAGEM,
       PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO, CL.ID_ENTIDADE, CL.RAZAO_SOCIAL, CL.CGC CLIENTE_CNPJ,
       T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER, T.DATA_VENCIMENTO,
       EM.CGC EMPRESA_CNPJ, EM.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL, EM.ENDERECO EMPRESA_ENDERECO, EM.CEP EMPRESA_CEP,
       EM.UF EMPRESA_UF, EM.CIDADE EMPRESA_CIDADE, N.NOTA_SAIDA
  FROM KOLVA_FIN.TITULO_RECEBER T
  JOIN KOLVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1
  JOIN KOLVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN KOLVA.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO
  LEFT JOIN KOLVA.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO
  LEFT JOIN KOLVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN KOLVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)SQL";

// Every address the slip e-mail goes to passes the composer's address check (no control character
// among them, so no address can add lines to the message's header): the first bad one, named, or
// empty when all pass.
QString EmailInvalidoBoleto(const QString& destinatarios) {
  // Empty pieces are passed over, so a client with no address at all does not count as having a
  // bad one. That case is met later, by the test for a missing recipient.
  for (const QString& endereco : destinatarios.split(QLatin1Char(';'))) {
    if (endereco.trimmed().isEmpty() || validarEmail(endereco.trimmed())) continue;
    QString visivel;
    // Control characters are written out in hexadecimal so that the user can see them in the
    // message: a line feed, code 10, appears as \x0a.
    for (QChar c : endereco)
      visivel += c.unicode() < 32 || c.unicode() == 127 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return visivel;
  }
  return QString();
}

// The number of things in Portuguese: "1 boleto", "2 boletos".
QString Quantos(int n, const char* um, const char* varios) {
  // Only exactly 1 takes the singular, so zero reads as a plural: "0 boletos".
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? um : varios));
}

}  // namespace

// The empty path makes the other overload look up the slip stored for the title.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar) {
  return GerarNotificacaoEnvioBoleto(SequencialTitulo, QString(), Enviar);
}

// The answer tells the issuing whether to go on, not whether an e-mail was queued: it is also true
// when sending was not asked for, when the company does not mail its slips and when recipient or
// sender is missing. NotificacaoEnfileirada is the one that says a notification was really queued,
// and GerarBoleto counts by it.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar) {
  // Cleared before the early returns. Otherwise the true of the previous title would remain and
  // GerarBoleto would count an e-mail that this title never had.
  NotificacaoEnfileirada = false;
  if (!Enviar) return true;
  db::TQuery& d = *qryDadosEmail;
  d.Close();
  d.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(SequencialTitulo);
  d.Open();
  // The e-mail data hold only a company that mails its slips; where there are none, a company that
  // does not mail them is nothing to send.
  if (d.IsEmpty()) {
    // Empty e-mail data have two causes, because that query also needs the client's row. This one
    // asks about the company alone: no row means that it does not mail its slips, and the call
    // ends quietly; a row means that it does, and the warning about the configuration follows
    // below.
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT /*PRG# 9070*/ T.SEQUENCIAL_TITULO_RECEBER FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.PARAMETROS P "
                                 "WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1 "
                                 "AND T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetAsFloat(SequencialTitulo);
    q.Open();
    if (q.IsEmpty()) return true;
  }
  QStringList enderecos;
  if (!d.IsEmpty()) {
    const rtl::Variant entidadeEmail = d.FieldByName(QStringLiteral("ID_ENTIDADE")).Value();
    const QString chave = entidadeEmail.toString();
    // The addresses are kept by ID_ENTIDADE, so a client with ten titles in the call is read once.
    // Outside an issuing call the search is replaced by end(), which forces a fresh read.
    auto guardados = emLote_ ? enderecosLote_.find(chave) : enderecosLote_.end();
    if (guardados != enderecosLote_.end()) {
      enderecos = guardados->second;
    } else {
      db::TQuery& e = *qryEntidade;
      e.Close();
      e.ParamByName(QStringLiteral("id_entidade")).SetValue(entidadeEmail);
      e.Open();
      for (e.First(); !e.Eof(); e.Next()) enderecos << e.FieldByName(QStringLiteral("EMAIL")).AsString();
      e.Close();
      // An empty list is kept too, so a client without addresses is not queried again for its next
      // title.
      if (emLote_) enderecosLote_[chave] = enderecos;
    }
  }
  // The semicolon is also what EmailInvalidoBoleto splits on, so one EMAIL column holding several
  // addresses is checked address by address.
  const QString destinatarios = enderecos.join(QLatin1Char(';'));
  if (d.IsEmpty()) {
    const QString texto = QStringLiteral("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.");
    if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(texto);
    // The box may stay open for long, so the group is committed first and its lock is released.
    // Outside an issuing call no group is open and this does nothing.
    FechaGrupo();
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    return true;
  }
  // A bad address stops this e-mail: as an exception on behalf of the title window, otherwise as a
  // warning (once for the whole call when issuing), and the answer is false: nothing was queued.
  if (const QString invalido = EmailInvalidoBoleto(destinatarios); !invalido.isEmpty()) {
    const QString cliente = d.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
    if (ImpressaoBoletoPelaTelaTituloReceber || !emLote_) {
      const QString texto = QStringLiteral("O e-mail \"%1\" do cliente %2 é inválido. Corrija os e-mails do tipo Financeiro do cliente; "
                                           "o boleto não foi enviado.")
                                .arg(invalido, cliente);
      if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(texto);
      ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    } else {
      // Only collected here, so that a long issuing is not stopped by a box for each client.
      // AvisaEmailsNaoEnviados shows the list; numeroTituloLote_ was set by GerarBoleto for the
      // current title.
      avisosEmailLote_ << QStringLiteral("título %1: e-mail \"%2\" do cliente %3").arg(numeroTituloLote_, invalido, cliente);
    }
    return false;
  }
  auto F = [&](const char* c) -> db::TField& { return d.FieldByName(QString::fromLatin1(c)); };
  // Held by a unique_ptr until it moves into the list below, so a field that is missing or a slip
  // that cannot be loaded does not leak it.
  auto notificacao = std::make_unique<TNotificacoes>();
  notificacao->chave = F("SEQUENCIAL_TITULO_RECEBER").Value();
  notificacao->tabela = QStringLiteral("KOLVA_FIN.TITULO_RECEBER");
  notificacao->remetente = F("REMETENTE_DEFAULT").Value();
  notificacao->destinatario = destinatarios;
  notificacao->assunto = F("ASSUNTO").Value();
  notificacao->mensagem = F("MENSAGEM").Value();
  notificacao->nome = F("RAZAO_SOCIAL").Value();
  notificacao->codigoEmpresa = F("CODIGO_EMPRESA").Value();
  notificacao->idProcesso = F("ID_PROCESSO_NOTIFICACAO").Value();
  TEntidade& entidade = *notificacao->Entidade;
  entidade.idEntidade = F("ID_ENTIDADE").Value();
  // The column name is also the marker's name: EMPRESA_CNPJ fills <EMPRESA_CNPJ>. A column added
  // to this list must therefore exist in kSqlDadosEmail under the same name.
  for (const char* c : {"EMPRESA_CNPJ", "EMPRESA_RAZAO_SOCIAL", "EMPRESA_ENDERECO", "EMPRESA_CEP", "EMPRESA_UF", "EMPRESA_CIDADE", "CLIENTE_CNPJ"})
    entidade.adicionarTag(QStringLiteral("<%1>").arg(QString::fromLatin1(c)), F(c).AsString());
  entidade.adicionarTag(QStringLiteral("<CLIENTE_RAZAO_SOCIAL>"), F("RAZAO_SOCIAL").AsString());
  // Nothing here works out these lists, totals and limits, so their markers are registered with an
  // empty text.
  for (const char* c : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>", "<CLIENTE_TOTAL_VENCER>",
                        "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>", "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
    entidade.adicionarTag(QString::fromLatin1(c), QString());
  entidade.adicionarTag(QStringLiteral("<TITULO_DATA_VENCIMENTO>"),
                        F("DATA_VENCIMENTO").IsNull() ? QString()
                                                      : rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), F("DATA_VENCIMENTO").AsDateTime()));
  entidade.adicionarTag(QStringLiteral("<TITULO_NUMERO_NOTA>"), F("NOTA_SAIDA").AsString());
  // With no path given, the file comes from the stored slip, so a newly made slip has to be stored
  // before this method is called that way. If none is found the notification goes without
  // attachment and without the <LISTA_ANEXO> marker.
  const QString caminho = Caminho.isEmpty() ? carregarBoleto(SequencialTitulo) : Caminho;
  if (!caminho.isEmpty()) {
    TAnexo anexo;
    anexo.nomeArquivo = QFileInfo(caminho).fileName();
    anexo.caminhoArquivo = caminho;
    anexo.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
    notificacao->ListaAnexos.push_back(anexo);
    entidade.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), anexo.nomeArquivo);
  }
  // Without recipient or sender nothing is queued, and the issuing goes on (its output, in invoice
  // mode, depends on this answer).
  if (destinatarios.trimmed().isEmpty() || F("REMETENTE_DEFAULT").AsString().trimmed().isEmpty()) return true;
  // The list takes over the notification here; the local pointer is null from this point on.
  TListaNotificacoes lista;
  lista.push_back(std::move(notificacao));
  // One composer serves the whole issuing call (it keeps nothing between notifications).
  // A notification that fails shows its message with the group committed, as the other boxes of the
  // issuing do (the slip it was to carry stays stored).
  if (emLote_) {
    // Created only when the first e-mail of the call needs it, so an issuing without e-mails never
    // builds the window. TFimLote frees it in GerarBoleto.
    if (!composerLote_) {
      composerLote_ = ui::Create<TF_Notify>(this);
      composerLote_->AntesDaMensagemDeErro = [this] { FechaGrupoNaFalha(); };
    }
    NotificacaoEnfileirada = composerLote_->notificar(lista);
    return NotificacaoEnfileirada;
  }
  // Outside an issuing call the composer serves this one notification, and it is freed on both
  // ways out: after the answer, or before the exception goes on.
  auto* composer = ui::Create<TF_Notify>(this);
  composer->AntesDaMensagemDeErro = [this] { FechaGrupoNaFalha(); };
  bool resultado = false;
  try {
    resultado = composer->notificar(lista);
    NotificacaoEnfileirada = resultado;
  } catch (...) {
    ui::FreeAndNil(composer);
    throw;
  }
  ui::FreeAndNil(composer);
  return resultado;
}

// Creates the queries without opening them and then reads the system settings once, so a change to
// those settings is noticed only by a window created afterwards. sql_boleto_laser keeps the
// untouched text of the selection, which GerarBoleto needs because each call alters the query's
// SQL.
TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(ui::TComponent* AOwner) : TFilter(AOwner, QStringLiteral("F_eDocImpressaoBoleto")) {
  SetCaption(QStringLiteral("Detalhe Nota Faturada"));
  Q_Impressao_Boleto_Laser = Consulta(this, QStringLiteral("Q_Impressao_Boleto_Laser"), QString::fromUtf8(kSqlBoletoLaser));
  Q_Parametros = Consulta(this, QStringLiteral("Q_Parametros"),
                          QStringLiteral("SELECT /*PRG# 9070*/ VALOR_MINIMO_BOLETO, TAXA_ADICIONAL, DESCONTO_ABATIMENTO_BOLETO "
                                         "FROM KOLVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
  Q_ParametrosFinanceiro = Consulta(this, QStringLiteral("Q_ParametrosFinanceiro"),
                                    QStringLiteral("SELECT /*PRG# 9070*/ IMPRIME_COMPROVANTE_ENTREGA FROM KOLVA_FIN.PARAMETROS "
                                                   "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
  Q_DadosCedente = Consulta(this, QStringLiteral("Q_DadosCedente"),
                            QStringLiteral("SELECT /*PRG# 9070*/ NVL(CEDENTE, RAZAO_SOCIAL) CEDENTE, CGC, ENDERECO, CEP, BAIRRO, CIDADE, UF "
                                           "FROM KOLVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
  Q_AgenciaBoleto = Consulta(this, QStringLiteral("Q_AgenciaBoleto"), QString::fromUtf8(kSqlAgenciaBoleto));
  qryDadosEmail = Consulta(this, QStringLiteral("qryDadosEmail"), QString::fromUtf8(kSqlDadosEmail));
  // Only the addresses of type FI are taken. The order by their key keeps the recipients in the
  // same sequence from one sending to the next.
  qryEntidade = Consulta(this, QStringLiteral("qryEntidade"),
                         QStringLiteral("SELECT /*PRG# 9070*/ EE.EMAIL FROM KOLVA_VEN.ENTIDADE_EMAIL EE, KOLVA_VEN.ENTIDADE E "
                                        "WHERE E.ID_ENTIDADE = EE.ID_ENTIDADE AND EE.TIPO_MAIL = 'FI' AND E.ID_ENTIDADE = :id_entidade "
                                        "ORDER BY EE.ID_ENTIDADE_EMAIL"));
  // FormCreate
  sql_boleto_laser = Q_Impressao_Boleto_Laser->SQL.Text();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG# 9070*/ calculo_faturamento FROM kolva.config_kolva"));
  q.Open();
  // No configuration row gives an empty method, which GerarBoleto treats like any method other
  // than METODO_E.
  Metodo_Faturamento = q.IsEmpty() ? QString() : q.Fields(0).AsString();
  Calculo_Mora = ConfigKolva(QStringLiteral("calculo_mora")).toString();
  Calculo_Multa = ConfigKolva(QStringLiteral("calculo_multa")).toString();
}

// Never returns: it ends in an exception or in rtl::Abort. The callers depend on that and go
// straight on after the call without testing anything.
void TF_eDocImpressaoBoleto::Falha(const QString& mensagem) {
  // As an exception the issuing adds what the call did before (see GerarBoleto); in a box, here,
  // with what was done before committed.
  if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(mensagem);
  // Comes before the text is built, because SituacaoLote reports only committed work and the
  // commit is what moves the group's counts into the call's.
  FechaGrupoNaFalha();
  const db::TQuery& sel = *Q_Impressao_Boleto_Laser;
  QString texto = mensagem;
  // With a single title the message stands as it is, since there is nothing before or after it to
  // tell. With 5 titles and the failure on the second, RecordCount 5 less RecNo 2 gives 3 titles
  // not processed.
  if (emLote_ && sel.RecordCount() > 1) {
    texto = QStringLiteral("Título %1: ").arg(numeroTituloLote_) + mensagem + SituacaoLote(sel.RecordCount() - sel.RecNo());
    // The call is over at this point, so the e-mail warnings gathered so far are shown now. The
    // EAbort handler in GerarBoleto does not show them.
    emLote_ = false;
    AvisaEmailsNaoEnviados();
  }
  ui::MessageDlg(texto, ui::mtError, ui::mbOK);
  // The user has already seen the message, so the call is left through the silent exception, which
  // GerarBoleto passes on without adding a title or a count.
  rtl::Abort();
}

// Builds the tail of a failure message and starts it with a space, so it can be added straight to
// the error. With 2 slips, 1 e-mail and restantes = 3 it tells the 2 slips and the e-mail joined
// by " e ", then "3 títulos seguintes não foram processados". With nothing stored and nothing left
// it is empty, without even the advice to issue again.
QString TF_eDocImpressaoBoleto::SituacaoLote(int restantes) const {
  QString r;
  if (gravadosLote_ > 0 || enviadosLote_ > 0) {
    QStringList feito;
    if (gravadosLote_ > 0) feito << Quantos(gravadosLote_, "boleto foi gerado e gravado", "boletos foram gerados e gravados");
    if (enviadosLote_ > 0) feito << Quantos(enviadosLote_, "e-mail foi enfileirado para envio", "e-mails foram enfileirados para envio");
    r = QStringLiteral(" Antes dele, nesta emissão, %1; nenhum boleto foi impresso nem aberto.").arg(feito.join(QStringLiteral(" e ")));
  }
  if (restantes > 0)
    r += QStringLiteral(" %1 não %2.")
             .arg(Quantos(restantes, "título seguinte", "títulos seguintes"),
                  QString::fromUtf8(restantes == 1 ? "foi processado" : "foram processados"));
  if (!r.isEmpty()) r += QStringLiteral(" Corrija o título e emita de novo os boletos que faltam.");
  return r;
}

// May be called for each title: while a group is open it changes nothing, so consecutive titles
// share one transaction. Opening a new group zeroes its counts and starts the clock that
// FechaGrupoSeCheio reads.
void TF_eDocImpressaoBoleto::AbreGrupo() {
  if (grupoAberto_) return;
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  // A transaction that is already running on the base is joined, not nested; FechaGrupo then
  // commits that same transaction.
  if (!base->InTransaction()) base->StartTransaction();
  grupoAberto_ = true;
  titulosGrupo_ = gravadosGrupo_ = enviadosGrupo_ = 0;
  idadeGrupo_.start();
}

// Commits the group and only then adds its counts to those of the call. Without an open group it
// does nothing, which lets the failure paths call it freely.
void TF_eDocImpressaoBoleto::FechaGrupo() {
  if (!grupoAberto_) return;
  // Cleared before the commit, so that after a failed commit the handler and TFimLote, which both
  // close the group again, find nothing left to do.
  grupoAberto_ = false;
  // Copied before being zeroed. They reach the call's totals only if the commit works, so a
  // message never tells of slips that were rolled back.
  const int gravados = gravadosGrupo_, enviados = enviadosGrupo_;
  titulosGrupo_ = gravadosGrupo_ = enviadosGrupo_ = 0;
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  try {
    if (base->InTransaction()) base->Commit();
  } catch (...) {
    // The group is lost (nothing of it was stored): its titles are not counted.
    try {
      // A failure of the rollback is dropped on purpose: the exception that matters to the caller
      // is the commit's, thrown again below.
      if (base->InTransaction()) base->Rollback();
    } catch (const std::exception&) {
    }
    throw;
  }
  gravadosLote_ += gravados;
  enviadosLote_ += enviados;
}

void TF_eDocImpressaoBoleto::FechaGrupoSeCheio() {
  // A group holds the write lock: other desks wait for at most a fifth of a second.
  constexpr int kTitulosGrupo = 32;
  constexpr qint64 kIdadeGrupoMs = 200;
  // Asked after each title, so a group ends between two titles. Titles of 2 ms close it by number,
  // at the 32nd (64 ms); titles of 70 ms close it by age, after the third (210 ms). The next title
  // opens a new group through AbreGrupo.
  if (grupoAberto_ && (titulosGrupo_ >= kTitulosGrupo || idadeGrupo_.elapsed() >= kIdadeGrupoMs)) FechaGrupo();
}

// Used while another failure is on its way and inside a destructor, where a second exception would
// end the program. Hence the swallowed commit error.
void TF_eDocImpressaoBoleto::FechaGrupoNaFalha() noexcept {
  try {
    FechaGrupo();
  } catch (const std::exception&) {
    // The failure being reported goes on; the counts say what was stored.
  }
}

// Tells in one box the e-mails refused during the call. At most 10 are listed: with 13 warnings,
// 10 lines appear and then "... e mais 3.". The message says that the slips are stored, so the
// callers close the group before calling it.
void TF_eDocImpressaoBoleto::AvisaEmailsNaoEnviados() {
  if (avisosEmailLote_.isEmpty()) return;
  constexpr int kMostrados = 10;
  QString texto = QStringLiteral("%1 por e-mail, porque o e-mail do cliente é inválido (os boletos foram gerados e gravados):")
                      .arg(Quantos(avisosEmailLote_.size(), "boleto não foi enviado", "boletos não foram enviados"));
  for (int i = 0; i < avisosEmailLote_.size() && i < kMostrados; ++i) texto += QStringLiteral("\r\n- ") + avisosEmailLote_[i];
  if (avisosEmailLote_.size() > kMostrados)
    texto += QStringLiteral("\r\n... e mais %1.").arg(avisosEmailLote_.size() - kMostrados);
  texto += QStringLiteral("\r\nCorrija os e-mails do tipo Financeiro desses clientes e envie os boletos de novo.");
  // Emptied as soon as the text is ready, so a second call finds nothing and shows no box.
  avisosEmailLote_.clear();
  ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
}

QString TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo) { return collection::CarregarBoleto(SequencialTitulo); }

bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) {
  return collection::ImprimeBoletoGerado(SequencialTitulo, Visualizar);
}

// The fixed arguments mean: select by invoice ("A"), use the title's own value (0), date the call
// today without the time of day, and do not make again a slip that is stored. A viewing passes
// "I", which keeps a stored slip from being mailed again; a slip that has to be made is still
// mailed when Enviar is set.
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) {
  return GerarBoleto(QStringLiteral("A"), Operacao == TOperacaoBoleto::opVisualizar ? QStringLiteral("I") : QStringLiteral("N"), 0,
                     std::floor(rtl::Now()), QString(), false, Enviar, SomenteLinhaDigitavel);
}

// Expects the numbers to issue in KOLVA.CLAUSULA_IN, under key 9 for invoices and key 10 for
// titles. Each title goes through one turn of the loop inside a transaction group, and the files
// gathered are printed or opened only after the last one. Failures leave as exceptions, with the
// work of earlier titles committed; false is also the answer when the clerk stops the call.
bool TF_eDocImpressaoBoleto::GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, rtl::TDateTime DataBase,
                                         const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel) {
  using collection::TLinhaBoleto;
  bool Result = true;
  QStringList boletos;
  bool ImprimirAoFinal = false;
  db::TQuery& sel = *Q_Impressao_Boleto_Laser;
  sel.Close();
  // The previous call switched criteria and added an ORDER BY to this text. Starting from the
  // saved copy keeps a second call from carrying two of them.
  sel.SQL.SetText(sql_boleto_laser);
  VDivergenciaHomologacao = false;

  const bool porNota = Origem == QLatin1String("A");
  // Both criteria are switched off before the wanted one is switched on. With both active a title
  // would need to be in the two lists at once. The names must match the marks written in
  // kSqlBoletoLaser.
  AlternaTrechoSQL(sel, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
  AlternaTrechoSQL(sel, {porNota ? QStringLiteral("CRITERIO-01") : QStringLiteral("CRITERIO-00")}, true);
  sel.SQL.Add(porNota ? QStringLiteral(" ORDER BY t.nota_saida, t.sequencial_titulo_receber ")
                      : QStringLiteral(" ORDER BY t.sequencial_titulo_receber "));
  sel.ParamByName(QStringLiteral("DATA_BASE")).SetValue(rtl::Variant::fromDateTime(DataBase));
  // 0 takes the title's value, 1 its open value, and anything else the value updated to DATA_BASE.
  // With 2 the slip also falls due on DATA_BASE. The date is bound in every case because the
  // statement names it in all of them.
  sel.ParamByName(QStringLiteral("OPCAO_VALOR")).SetValue(OpcaoValor);
  sel.Open();
  sel.First();
  if (sel.IsEmpty()) Falha(QStringLiteral("Não há boletos a serem impressos!"));

  // Reads the current row of the selection: before the loop that is the first title, and after
  // sel.Next the same call gives the next one.
  auto F = [&](const char* c) -> db::TField& { return sel.FieldByName(QString::fromLatin1(c)); };
  if (F("SUPPLIER_CODIGO_AUTORIZACAO").AsString().trimmed().isEmpty()) {
    if (F("CODIGO_BANCO").IsNull())
      Falha(QStringLiteral("O título referente a nota ") + F("NOTA_SAIDA").AsString() +
            QStringLiteral(" não esta relacionado a nenhum banco!"));
    if (F("CONTA_CORRENTE_DEFAULT").IsNull())
      Falha(QStringLiteral("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"));
  }
  // The merge is built in: there is no merge component to install.
  Q_ParametrosFinanceiro->Close();
  // The two sets of parameters and the cedent's data are read once, from the first title's
  // companies, and serve the whole call.
  Q_ParametrosFinanceiro->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(F("CODIGO_EMPRESA").Value());
  Q_ParametrosFinanceiro->Open();
  Q_Parametros->Close();
  Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(F("CODIGO_EMPRESA").Value());
  Q_Parametros->Open();
  rtl::Variant empresaCedente = F("EMPRESA_LOCAL").Value();
  // In this method the cedent's data come from another company row: 1 becomes 3, 2 becomes 4, and
  // others stay. Only Q_DadosCedente is affected; the parameters above keep the title's
  // CODIGO_EMPRESA.
  if (Metodo_Faturamento == QLatin1String("METODO_E")) {
    if (empresaCedente.toString() == QLatin1String("1")) empresaCedente = 3;
    else if (empresaCedente.toString() == QLatin1String("2")) empresaCedente = 4;
  }
  Q_DadosCedente->Close();
  Q_DadosCedente->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(empresaCedente);
  Q_DadosCedente->Open();

  // When the call issues several titles, the failure of one names it and what the call did before
  // it; the e-mails that could not go are told once, at the end.
  emLote_ = true;
  gravadosLote_ = enviadosLote_ = 0;
  avisosEmailLote_.clear();
  // The three caches last for one call. Emptying them here makes a correction to an account, a
  // bank text or an address count in the next issuing.
  agenciasLote_.clear();
  observacoesLote_.clear();
  enderecosLote_.clear();
  // Cleans up on every way out of the method, exceptions included: the open group is committed,
  // the window stops being in batch mode, and the shared composer is freed. Its destructor must
  // not throw, which is why it closes the group through FechaGrupoNaFalha.
  struct TFimLote {
    TF_eDocImpressaoBoleto& janela;
    ~TFimLote() {
      janela.FechaGrupoNaFalha();
      janela.emLote_ = false;
      ui::FreeAndNil(janela.composerLote_);
    }
  } fimLote{*this};
  const int totalLote = sel.RecordCount();
  // The statements of every title, prepared once.
  db::TQuery nn;
  nn.SQL.SetText(QStringLiteral(
      "BEGIN kolva_fin.pkg_titulo_receber.geranossonumero(p_sequencial_titulo_receber => :p_sequencial_titulo_receber); END;"));
  // Reads the our-number back after the procedure has run: the procedure returns nothing, and the
  // selection's own NUMERO_TITULO_BANCO was read before it.
  db::TQuery numeroBanco;
  numeroBanco.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 9070*/ NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
  // The clerk may stop between two titles, and what was stored before stays.
  ui::TProgress progresso(QStringLiteral("Emitindo os boletos..."), totalLote, ui::TProgress::CanCancel);
  int feitosLote = 0;
  while (!sel.Eof()) {
    // A single title offers no stop. A stop leaves the current title untouched, since the count
    // rises only after this test: with 5 titles and a stop before the third, feitosLote is 2 and
    // the final message tells of 3 not processed.
    if (totalLote > 1 && !progresso.Step(feitosLote)) break;
    ++feitosLote;
    // Kept in a member because Falha and the e-mail warnings, which run in other methods, name the
    // title by it.
    numeroTituloLote_ = F("NUMERO_TITULO").AsString();
    try {
      // The approval is not required when only the digitable line is wanted. The test comes before
      // the title takes an our-number, so a refused title uses none up.
      if (F("SITUACAO_APROVACAO").AsString() != QLatin1String("A") && !SomenteLinhaDigitavel)
        Falha(QStringLiteral("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"));
      AbreGrupo();
      const double titulo = F("SEQUENCIAL_TITULO_RECEBER").AsFloat();
      bool IncluirNaLista = false;
      bool EnviarEste = Enviar;
      // Such a title is neither mailed nor listed for printing at the invoicing, but its slip is
      // still made and stored below.
      if (porNota && Enviar && F("NAO_EMITE_BOLETO_FATURAMENTO").AsInteger() == 1) {
        EnviarEste = false;
        IncluirNaLista = false;
      } else if (FEnviaBoletoApenasSeNaoExistir == 0) {
        IncluirNaLista = ImprimirAoFinal = true;
      } else {
        // Has to be asked before the slip is made: after GravaBoletoGerado the title would have a
        // stored one.
        IncluirNaLista = ImprimirAoFinal = !collection::ExisteBoletoGerado(titulo);
      }
      // Emptied for each title, because a title that reuses its stored slip skips the mapping that
      // fills them and would otherwise show the previous title's data.
      V_DadosAgenciaBoleto.clear();
      V_PostoAgencia.clear();
      V_ObservacaoBoleto.clear();
      if (!F("SUPPLIER_CODIGO_AUTORIZACAO").AsString().trimmed().isEmpty()) regerar = false;

      QString arquivo;
      // An empty path from here on means that a slip has to be made, either because none is stored
      // or because a new one was asked for.
      if (!regerar) arquivo = collection::CarregarBoleto(titulo);
      if (!arquivo.isEmpty()) {
        if (Operacao == QLatin1String("N")) {
          // The stored slip is sent again.
          if (GerarNotificacaoEnvioBoleto(titulo, arquivo, EnviarEste)) {
            Result = true;
          } else {
            Result = false;
            ImprimirAoFinal = false;
          }
          // Counted by the flag and not by the answer, which is also true when there was nothing
          // to send.
          if (NotificacaoEnfileirada) ++enviadosGrupo_;
        } else {
          Result = true;
        }
      } else {
        // A slip asks for a payment: a title whose value is nothing or less gets none, and is refused
        // before it takes an our-number.
        const double valorBoleto = F("VALOR").AsFloat();
        // The value is judged in whole cents, as it is printed: 0.004 rounds to 0 and is refused,
        // 0.01 gives 1 and passes. A value of -0.004 also rounds to 0 and gets the "não é
        // positivo" message, not the negative one.
        const long long centavosBoleto = std::llround(valorBoleto * 100.0);
        if (centavosBoleto <= 0)
          throw rtl::Exception((centavosBoleto < 0 ? QStringLiteral("O valor do documento (%1) é negativo; o boleto não pode ser gerado.")
                                                   : QStringLiteral("O valor do documento (%1) não é positivo; o boleto não pode ser gerado."))
                                   .arg(rtl::FormatFloat(QStringLiteral("#,##0.00"), valorBoleto)));
        Seq_Titulo = titulo;
        Codigo_Banco = F("CODIGO_BANCO").AsFloat();
        Banco_Correspondente = F("BANCO_CORRESPONDENTE").Value();
        conta_correspondente = F("SEQ_CONTA_CORRESPONDENTE").Value();
        // The bar keeps the two account numbers apart: accounts 1 and 23 give "1|23" while 12 and
        // 3 give "12|3". A title without correspondent has nothing after the bar.
        const QString chaveAgencia = F("SEQ_CONTA_CORRENTE_DEFAULT").AsString() + QLatin1Char('|') + conta_correspondente.toString();
        auto agencia = agenciasLote_.find(chaveAgencia);
        if (agencia == agenciasLote_.end()) {
          Q_AgenciaBoleto->Close();
          Q_AgenciaBoleto->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(F("SEQ_CONTA_CORRENTE_DEFAULT").Value());
          Q_AgenciaBoleto->ParamByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")).SetValue(conta_correspondente);
          Q_AgenciaBoleto->Open();
          // The row is kept as a TLinhaBoleto because the query is closed right after, and later
          // titles of the same accounts use the entry without a new read.
          agencia = agenciasLote_.emplace(chaveAgencia, TLinhaBoleto::DaConsulta(*Q_AgenciaBoleto)).first;
          Q_AgenciaBoleto->Close();
        }

        // Our-number: in the title's group, which commits it whatever becomes of the slip.
        nn.ParamByName(QStringLiteral("p_sequencial_titulo_receber")).SetValue(titulo);
        // Must run before the number is read back below and before the mapping, which receives it
        // in ctx.NumeroBoletoTitulo.
        nn.ExecSQL();
        numeroBanco.Close();
        numeroBanco.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(titulo);
        numeroBanco.Open();
        NumeroBoletoTitulo = numeroBanco.IsEmpty() ? QString() : numeroBanco.Fields(0).AsString();
        numeroBanco.Close();
        // An empty text counts as no correspondent, just like null. The bank and the account below
        // switch together, so the number range is looked up for a matching pair.
        const bool comCorrespondente = !Banco_Correspondente.isNull() && !Banco_Correspondente.toString().isEmpty();
        banco_NN = comCorrespondente ? Banco_Correspondente.toFloat() : Codigo_Banco;
        sequencial_conta = comCorrespondente ? conta_correspondente.toFloat() : F("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat();
        // The range's window shows with the group committed (the our-number with it), never while
        // the group holds the other desks' writes.
        const TAvisoFaixaNossoNumero faixa = LeFaixaNossoNumero(banco_NN, sequencial_conta);
        // Reading the range and showing its message are two steps so that the group can be closed
        // between them. The new group opened afterwards takes the slip, while the our-number is
        // already committed.
        if (!faixa.Mensagem.isEmpty()) {
          FechaGrupo();
          MostraFaixaNossoNumero(faixa, sequencial_conta);
          AbreGrupo();
        }

        if (F("UTILIZA_COBREBEMX").AsInteger() == 1) {
          // The outside slip component prints this title; the call ends there, with nothing stored.
          collection::TEntradaCobreBemX c;
          c.Linha = TLinhaBoleto::DaConsulta(sel);
          // For bank 104 the component gets the number without its first character: "12345" goes
          // as "2345".
          c.NossoNumero = Codigo_Banco == 104 ? NumeroBoletoTitulo.mid(1) : NumeroBoletoTitulo;
          c.CodigoBanco = Codigo_Banco;
          c.BancoCorrespondente = Banco_Correspondente;
          c.CalculoMora = Calculo_Mora;
          c.CalculoMulta = Calculo_Multa;
          // Without a parameter row the value passed is null, since there is no field to read.
          c.DescontoAbatimentoBoleto = Q_Parametros->IsEmpty() ? rtl::Variant()
                                                                : Q_Parametros->FieldByName(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO")).Value();
          c.DadosObservacao = collection::LeDadosTituloObservacao(titulo);
          c.Hoje = std::floor(rtl::Now());
          try {
            collection::EmiteBoletoCobreBemX(c);
          } catch (const collection::ENossoNumeroInvalido& e) {
            // Turns the component's exception into an ordinary failure of the issuing, with the
            // message shown in a box or thrown for the title window.
            Falha(e.message());
          }
          // Reached after a successful printing too. The EAbort handler below commits the group,
          // and with it the our-number; the remaining titles of the selection are not visited.
          rtl::Abort();
        }

        // A new slip title for every title: nothing of the previous slip carries over.
        ztBoleto_ = std::make_unique<bankslip::TztTitulo>();
        const TLinhaBoleto linha = TLinhaBoleto::DaConsulta(sel);
        collection::TContextoMapeamento ctx;
        ctx.OpcaoValor = OpcaoValor;
        ctx.MetodoFaturamento = Metodo_Faturamento;
        ctx.CalculoMora = Calculo_Mora;
        ctx.NumeroBoletoTitulo = NumeroBoletoTitulo;
        ctx.Agora = rtl::Now();
        // Taken from the cache entry, not from Q_AgenciaBoleto, which is closed by now.
        ctx.Agencia = agencia->second;
        ctx.DadosCedente = TLinhaBoleto::DaConsulta(*Q_DadosCedente);
        ctx.Parametros = TLinhaBoleto::DaConsulta(*Q_Parametros);
        ctx.ParametrosFinanceiro = TLinhaBoleto::DaConsulta(*Q_ParametrosFinanceiro);
        const double bancoObservacao = comCorrespondente ? Banco_Correspondente.toFloat() : Codigo_Banco;
        // The text depends on the bank that answers for the slip and on the account, so both are
        // in the key. With a correspondent the bank is the correspondent one, while the account is
        // still the title's default.
        const QString chaveObservacao = rtl::FloatToStr(bancoObservacao) + QLatin1Char('|') + F("SEQ_CONTA_CORRENTE_DEFAULT").AsString();
        auto observacao = observacoesLote_.find(chaveObservacao);
        if (observacao == observacoesLote_.end())
          observacao = observacoesLote_
                           .emplace(chaveObservacao, collection::LeObservacaoBanco(bancoObservacao, F("SEQ_CONTA_CORRENTE_DEFAULT").Value()))
                           .first;
        ctx.Observacao = observacao->second;
        // The title's own data are read only if the bank's text asks for them, which saves a query
        // per title in the other cases.
        if (ctx.Observacao.Existe() && collection::PedeDadosTituloObservacao(ctx.Observacao.Observacao.toString()))
          ctx.DadosObservacao = collection::LeDadosTituloObservacao(titulo);
        // Fills the slip title from the row and the context and returns the texts that do not live
        // in it. The digitable line is read only after this, as it comes from the bar code of the
        // filled title.
        const collection::TResultadoMapeamento mapa = collection::MapeiaBoleto(*ztBoleto_, linha, ctx);
        V_DadosAgenciaBoleto = mapa.DadosAgenciaBoleto;
        V_PostoAgencia = mapa.PostoAgencia;
        V_ObservacaoBoleto = mapa.ObservacaoBoleto;
        const QString linhaDigitavel = ztBoleto_->CodigoBarra()->LinhaDigitavel();
        // Cut to 70 characters for the stored record; a shorter text is unchanged.
        const QString localPagamento = ztBoleto_->LocalPagamento.left(70);

        if (ImpressaoBoletoPelaTelaTituloReceber) {
          // The guard records and warns on its own: the group is committed before it, and a new
          // one holds the slip.
          FechaGrupo();
          // Cleared for each title checked, so that one refused title does not keep the slips of
          // the following ones from being made.
          VDivergenciaHomologacao = false;
          collection::TEntradaHomologacao e{linha, ctx.ParametrosFinanceiro, ctx.Parametros, V_DadosAgenciaBoleto, V_PostoAgencia,
                                            V_ObservacaoBoleto};
          // Shared by the two ways out of the validation below. If a divergence is recorded for
          // the title it warns, prints the report and sets VDivergenciaHomologacao, which makes
          // the code after it skip the PDF; if none is recorded it changes nothing.
          auto verifica = [&] {
            if (!collection::ExisteDivergenciaHomologacao(titulo)) return;
            ui::MessageDlg(QStringLiteral("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"),
                           ui::mtError, ui::mbOK);
            auto* relatorio = ui::Create<TF_Rel_DivergenciaHomologacao>(this);
            try {
              relatorio->Pr_ImprimeDivergenciaHomologacao();
            } catch (...) {
              ui::FreeAndNil(relatorio);
              throw;
            }
            ui::FreeAndNil(relatorio);
            VDivergenciaHomologacao = true;
          };
          try {
            collection::ValidaHomologacaoBoleto(e);
          } catch (...) {
            // The validation can fail after a divergence was recorded, so the warning and the
            // report come first and the original exception goes on after them.
            verifica();
            throw;
          }
          verifica();
          AbreGrupo();
        }
        // A diverging title gets no file and no record, and with an empty path it stays off the
        // print list, but the loop goes on with the next title.
        if (!VDivergenciaHomologacao) {
          QString mensagem;
          arquivo = bankslip::GerarPDF(*ztBoleto_, QStringLiteral("X"), Origem, mensagem);
          collection::TBoletoGerado b;
          b.Caminho = arquivo;
          b.Origem = Origem;
          b.MensagemCompleta = mensagem;
          b.LocalPagamento = localPagamento;
          b.Linhas = mapa.InstrucoesGravadas;
          b.LinhaDigitavel = linhaDigitavel;
          b.Justificativa = Justificativa;
          // The value of the selection, so it follows OpcaoValor: the record holds what the slip
          // charges, which may differ from the title's own value.
          b.Valor = F("VALOR").AsFloat();
          b.SequencialTitulo = titulo;
          collection::GravaBoletoGerado(b, ID_SERASA_PEFIN_ITEM);
          // Counted in the group for now; FechaGrupo adds it to the call's total when the commit
          // succeeds.
          ++gravadosGrupo_;
          Result = true;
          // By title, the answer of the e-mail is not used: a bad address neither stops the
          // printing nor changes the result. By invoice, a false answer turns both off. The
          // invoice case passes no path, so the notification loads the file from the record just
          // stored, and GravaBoletoGerado has to come before it.
          if (!porNota) {
            GerarNotificacaoEnvioBoleto(titulo, arquivo, EnviarEste);
            Result = true;
          } else if (!GerarNotificacaoEnvioBoleto(titulo, QString(), EnviarEste)) {
            ImprimirAoFinal = false;
            Result = false;
          }
          if (NotificacaoEnfileirada) ++enviadosGrupo_;
        } else {
          arquivo.clear();
        }
      }
      if (IncluirNaLista && !arquivo.isEmpty()) boletos << arquivo;
      // Titles that reused a stored slip count here too, since their e-mails are written in the
      // same group.
      ++titulosGrupo_;
      FechaGrupoSeCheio();
    } catch (const rtl::EAbort&) {
      // An abort has already told the user what it had to, so only the commit is done: no title is
      // added to the message and no warning is shown here.
      FechaGrupoNaFalha();
      throw;
    } catch (rtl::Exception& e) {
      // The title that stops the call is named, with what was stored and sent before it (committed
      // first, with the our-number this title may have taken).
      FechaGrupoNaFalha();
      // The group was closed on the line before, so the counts inside SituacaoLote are final. An
      // issuing of one title keeps the bare message. The same exception object is changed and
      // thrown again, so its type is preserved for the caller.
      if (totalLote > 1) e.setMessage(QStringLiteral("Título %1: ").arg(numeroTituloLote_) + e.message() + SituacaoLote(totalLote - sel.RecNo()));
      // Left before the warnings because the call ends here; the e-mails refused for earlier
      // titles would not be told anywhere else.
      emLote_ = false;
      AvisaEmailsNaoEnviados();
      throw;
    }
    sel.Next();
  }
  FechaGrupo();
  emLote_ = false;
  AvisaEmailsNaoEnviados();
  // Comes after the last group is closed, so the numbers shown are those committed. The slip count
  // is given even when it is zero ("0 boletos foram gerados e gravados"), while the e-mails are
  // mentioned only if there were some.
  if (progresso.Cancelled()) {
    // Stopped by the clerk: nothing is printed or opened; what was stored and sent is told.
    QStringList feito;
    feito << Quantos(gravadosLote_, "boleto foi gerado e gravado", "boletos foram gerados e gravados");
    if (enviadosLote_ > 0) feito << Quantos(enviadosLote_, "e-mail foi enfileirado para envio", "e-mails foram enfileirados para envio");
    ui::MessageDlg(QStringLiteral("Emissão dos boletos interrompida: %1; %2 não %3, e nenhum boleto foi impresso nem aberto. "
                                  "Emita de novo os boletos que faltam.")
                       .arg(feito.join(QStringLiteral(" e ")),
                            Quantos(totalLote - feitosLote, "título", "títulos"),
                            QString::fromUtf8(totalLote - feitosLote == 1 ? "foi processado" : "foram processados")),
                   ui::mtInformation, ui::mbOK);
    return false;
  }
  // Runs once, after every group is committed, so no transaction group is open while files are
  // printed or viewed. The files go in the order of the selection. When Faturamento is not 0
  // nothing is printed here, and the answer is the one left by the loop.
  if (ImprimirAoFinal && Faturamento == 0) Result = collection::ImprimeBoletosGerados(boletos, Imprimir, ImpressaoBoletoPelaTelaTituloReceber);
  return Result;
}
