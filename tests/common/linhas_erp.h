#pragma once
// Rows that several tests put in the ERP database through "Data_Base" before they open a window.
#include <QString>

#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"

namespace kolvatest {

// An accounting inconsistency left pending in the session, as a failed on-line posting leaves it.
inline void InconsistenciaPendente(rtl::TDateTime data, const QString& chave, const QString& especie,
                                   const QString& documento, const QString& descricao) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("BEGIN KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ADICIONA_INCONSISTENCIA(1, :DATA, :CHAVE, "
                               ":ESPECIE, :DOCUMENTO, :DESCRICAO); END;"));
  q.ParamByName(QStringLiteral("DATA")).SetAsDateTime(data);
  q.ParamByName(QStringLiteral("CHAVE")).SetAsString(chave);
  q.ParamByName(QStringLiteral("ESPECIE")).SetAsString(especie);
  q.ParamByName(QStringLiteral("DOCUMENTO")).SetAsString(documento);
  q.ParamByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
  q.ExecSQL();
}

// The cheque reader switched on for this station, as a serial reader on `porta` at 9600 8N1.
inline void LeitorChequeNaPorta(const QString& porta) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET UTILIZA_LEITOR_CHEQUE = 1"));
  q.ExecSQL();
  q.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR, PORTA_LEITOR, "
                               "BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) "
                               "VALUES (:EMPRESA, :ESTACAO, 'S', :PORTA, 9600, 8, 1, 'Nenhum', 'Nenhum')"));
  q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(EmpresaAtual().toInt());
  q.ParamByName(QStringLiteral("ESTACAO")).SetAsString(NomeEstacao().toUpper());
  q.ParamByName(QStringLiteral("PORTA")).SetAsString(porta);
  q.ExecSQL();
}

// Title payable 2950 with two cost lines (200 and 100), a new title the instalment windows split.
inline void TituloPagarParaParcelar() {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
      "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
      "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO, CODIGO_USUARIO, DATA_CRIACAO, OBSERVACAO) "
      "VALUES (2950, 1, 1, 6, 1, 'CUS-01', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 12, 300, 0, 'N', "
      "'KOLVA', 100, SYSDATE, 'PARCELADO')"));
  q.ExecSQL();
  q.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                               "CODIGO_OBJETO_CUSTO, VALOR) SELECT 951, 2950, 1, 1, 200 FROM DUAL UNION ALL SELECT 950, 2950, 2, NULL, 100 FROM DUAL"));
  q.ExecSQL();
}

}  // namespace kolvatest
