/*
 * Reads the observation text of a bank or account and replaces its markers with the title's
 * values. LeObservacaoBanco supplies the raw text, LeDadosTituloObservacao the invoice, order,
 * client and agent that the selection row is not asked for, and SubstituiVariaveisObservacao
 * combines them with the row. Each group of markers is replaced in its own guarded step, so one
 * failing value does not spoil the others. The flags it sets tell the slip builders what the text
 * already covers.
 */
#include "collection/boleto_observacao.h"

#include <functional>

#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"

namespace collection {

namespace {

// Both give two decimals; Milhar2 adds thousands separators, Valor2 does not.
QString Valor2(double v) { return rtl::FormatFloat(QStringLiteral("####0.00"), v); }
QString Milhar2(double v) { return rtl::FormatFloat(QStringLiteral(",0.00"), v); }

// A plain number: no decimals when it is whole.
QString Simples(double v) { return rtl::FloatToStr(v); }

// Null and blank text give an empty text, so the marker disappears instead of showing a made-up
// date.
QString DataTexto(const rtl::Variant& v) {
  if (v.isNull()) return QString();
  if (v.type() == rtl::Variant::Type::String) {
    if (v.toString().trimmed().isEmpty()) return QString();
    return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::StrToDate(v.toString()));
  }
  return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), v.toDateTime());
}

// One step: a failure leaves the text as the step received it.
void Passo(QString& texto, const std::function<void(QString&)>& passo) {
  // The step works on a copy that is taken over only when it ends normally. If the second of two
  // replacements throws, the first is dropped too and both markers stay in the text.
  QString copia = texto;
  try {
    passo(copia);
    texto = copia;
  } catch (const std::exception&) {
  }
}

}  // namespace

// The account's text is used when UTILIZA_OBSERVACAO_BOLETO is 1, with the bank's text as fallback
// when the account's is Null. The left join keeps the bank's row when no account matches; the
// bank's text then applies and the standard-phrase flag is 0.
TObservacaoBanco LeObservacaoBanco(double banco, const rtl::Variant& conta) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 9070*/ CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 "
      "THEN NVL(CC.OBSERVACAO_BOLETO, B.OBSERVACAO_BOLETO) ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO, "
      "CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 THEN NVL(CC.GERAR_OBS_PADRAO_VARIAVEIS, 0) ELSE 0 END "
      "GERAR_OBS_PADRAO_VARIAVEIS "
      "FROM KOLVA_FIN.BANCO B LEFT JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE "
      "WHERE B.CODIGO_BANCO = :BANCO"));
  q.ParamByName(QStringLiteral("BANCO")).SetValue(banco);
  q.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(conta);
  q.Open();
  TObservacaoBanco obs;
  // An unknown bank returns the structure untouched, with no observation read into it.
  if (q.IsEmpty()) return obs;
  obs.Observacao = q.FieldByName(QStringLiteral("OBSERVACAO_BOLETO")).Value();
  obs.GerarObsPadraoVariaveis = static_cast<int>(q.FieldByName(QStringLiteral("GERAR_OBS_PADRAO_VARIAVEIS")).AsInteger());
  return obs;
}

// A title can be related to several invoices or orders. The ordering by relationship id makes the
// first related one the answer on each run.
TDadosTituloObservacao LeDadosTituloObservacao(double sequencialTitulo) {
  TDadosTituloObservacao dados;
  // Gives the first column of the first row, or an empty text when there is no row. The marker is
  // then replaced by nothing.
  auto primeiro = [&](const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(sequencialTitulo);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
  };
  dados.NotaSaida = primeiro(QStringLiteral(
      "SELECT /*PRG# 9070*/ N.NOTA_SAIDA FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KOLVA_MAT.NOTA_SAIDA N "
      "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER AND N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
      "ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB"));
  dados.NumeroPedido = primeiro(QStringLiteral(
      "SELECT /*PRG# 9070*/ P.NUMERO_PEDIDO FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KOLVA_VEN.PEDIDO P "
      "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER AND P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO "
      "ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB"));
  db::TQuery t;
  t.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 9070*/ CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM KOLVA_FIN.TITULO_RECEBER "
      "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
  t.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(sequencialTitulo);
  t.Open();
  if (!t.IsEmpty()) {
    dados.CodigoCliente = t.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsString();
    dados.CodigoRepresentante = t.FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).AsString();
  }
  return dados;
}

// These four markers are the ones filled from TDadosTituloObservacao; the others need just the
// row. Upper and lower case must match, as in the replacement itself.
bool PedeDadosTituloObservacao(const QString& observacao) {
  for (const char* marca : {"<numero nota>", "<numero pedido>", "<codigo cliente>", "<codigo agente>"})
    if (observacao.contains(QLatin1String(marca))) return true;
  return false;
}

// The text is taken by value, so the caller's copy keeps its markers. A marker that occurs several
// times is replaced everywhere, and unknown markers stay as they are.
QString SubstituiVariaveisObservacao(QString texto, const TLinhaBoleto& l, const TDadosTituloObservacao& dados,
                                     int gerarPadrao, int opcaoValor, TSinaisObservacao& sinais) {
  auto troca = [](QString& t, const QString& marca, const QString& valor) { t.replace(marca, valor); };
  Passo(texto, [&](QString& t) { troca(t, QStringLiteral("<numero nota>"), dados.NotaSaida); });
  Passo(texto, [&](QString& t) { troca(t, QStringLiteral("<numero pedido>"), dados.NumeroPedido); });
  Passo(texto, [&](QString& t) {
    troca(t, QStringLiteral("<codigo cliente>"), dados.CodigoCliente);
    troca(t, QStringLiteral("<codigo agente>"), dados.CodigoRepresentante);
  });
  // Reset outside the step, because the step returns early when the marker is missing and a value
  // from an earlier call would otherwise remain.
  sinais.ObservacaoValorAbatimento = 0;
  Passo(texto, [&](QString& t) {
    const QString marca = QStringLiteral("<valor abatimento>");
    if (!t.contains(marca)) return;
    const double abatimento = l.Numero(QStringLiteral("DESCONTO_ABATIMENTO"));
    QString valor;
    // With the standard phrase on, the marker becomes a whole sentence, but just for a positive
    // abatement at the original value; an abatement of 0, or option 2, removes the marker. With it
    // off, the bare amount is written, even 0.
    if (gerarPadrao == 1) {
      if (abatimento > 0 && opcaoValor == 0)
        valor = QStringLiteral(" Conceder Abatimento de R$") + Milhar2(abatimento) + QStringLiteral(" sobre o Valor do Título");
    } else {
      valor = Milhar2(abatimento);
    }
    troca(t, marca, valor);
    // Set whenever the marker was found, even if it was replaced by nothing. The slip builders
    // then leave their own abatement at 0.
    sinais.ObservacaoValorAbatimento = 1;
  });
  Passo(texto, [&](QString& t) { troca(t, QStringLiteral("<valor_multa>"), Valor2(l.Numero(QStringLiteral("VALOR_MULTA")))); });
  sinais.ObservacaoDiasProtesto = 0;
  Passo(texto, [&](QString& t) {
    const QString marca = QStringLiteral("<dias protesto>");
    if (!t.contains(marca)) return;
    const double dias = l.Numero(QStringLiteral("DIAS_PROTESTO"));
    QString valor;
    // Same pattern as the abatement, without the value option: 5 days give "Sujeito a Protesto
    // após 5 dias do Vencimento" and 0 gives nothing. With the phrase off, 0 is written as "0".
    if (gerarPadrao == 1) {
      if (dias > 0) valor = QStringLiteral("Sujeito a Protesto após ") + Simples(dias) + QStringLiteral(" dias do Vencimento");
    } else {
      valor = Simples(dias);
    }
    troca(t, marca, valor);
    sinais.ObservacaoDiasProtesto = 1;
  });
  Passo(texto, [&](QString& t) {
    // Same column as the marker spelled with an underscore above; both spellings are accepted.
    troca(t, QStringLiteral("<valor multa>"), Valor2(l.Numero(QStringLiteral("VALOR_MULTA"))));
    // Both markers print MULTA as a bare number with two decimals; a percent sign has to be in the
    // observation itself.
    troca(t, QStringLiteral("<multa>"), Valor2(l.Numero(QStringLiteral("MULTA"))));
    troca(t, QStringLiteral("<percentual multa>"), Valor2(l.Numero(QStringLiteral("MULTA"))));
  });
  Passo(texto, [&](QString& t) {
    troca(t, QStringLiteral("<valor mora diaria>"), Valor2(l.Numero(QStringLiteral("MORA_DIARIA"))));
    troca(t, QStringLiteral("<percentual mora diaria>"), Valor2(l.Numero(QStringLiteral("PERCENTUAL_MORA_DIARIA"))));
  });
  Passo(texto, [&](QString& t) {
    // The amount comes from VALOR_DESCONTO and the percentage from DESCONTO.
    troca(t, QStringLiteral("<valor desconto>"), Valor2(l.Numero(QStringLiteral("VALOR_DESCONTO"))));
    troca(t, QStringLiteral("<percentual desconto>"), Valor2(l.Numero(QStringLiteral("DESCONTO"))));
  });
  Passo(texto, [&](QString& t) {
    // The date is converted only when its marker is present, so an unreadable date does not matter
    // to a text that does not use it.
    if (t.contains(QStringLiteral("<data desconto>")))
      troca(t, QStringLiteral("<data desconto>"), DataTexto(l.Valor(QStringLiteral("DATA_DESCONTO"))));
  });
  Passo(texto, [&](QString& t) {
    if (t.contains(QStringLiteral("<data protesto>")))
      troca(t, QStringLiteral("<data protesto>"), DataTexto(l.Valor(QStringLiteral("DATA_PROTESTO"))));
  });
  return texto;
}

}  // namespace collection
