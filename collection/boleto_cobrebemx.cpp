/*
 * Fills and prints a single slip through an automation object whose properties and methods are
 * reached by name. The layout comes from the bank's row, the title's data from the selection row,
 * and the instruction text from the bank or account observation after its markers are replaced.
 * The order matters: the document list is cleared and a document added before any "Documento."
 * property is set, the observation is worked out before the discount, and the our-number is
 * checked just before printing. There is no return value, so a rejected our-number reaches the
 * caller as an exception.
 */
#include "collection/boleto_cobrebemx.h"

#include "collection/automacao.h"
#include "core/u_kolva_sys.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace collection {

void EmiteBoletoCobreBemX(const TEntradaCobreBemX& e) {
  const TLinhaBoleto& l = e.Linha;
  std::unique_ptr<IObjetoAutomacao> cobre = CriaObjetoAutomacao(QStringLiteral("CobreBemX.ContaCorrente"));
  cobre->Chama(QStringLiteral("DocumentosCobranca.Clear"));

  db::TQuery html;
  // The query leaves out Null layouts, so an empty result covers both an unknown bank and a bank
  // without its own layout. Both take the CarnetReciboTopo branch.
  html.SQL.SetText(QStringLiteral("SELECT /*PRG# 9070*/ HTML_BOLETO_COBREBEMX FROM KOLVA_FIN.BANCO "
                                  "WHERE CODIGO_BANCO = :CODIGO_BANCO AND HTML_BOLETO_COBREBEMX IS NOT NULL"));
  html.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(e.CodigoBanco);
  html.Open();
  const QString layout = html.IsEmpty() ? QString() : html.Fields(0).AsString();
  if (!layout.isEmpty()) {
    cobre->Define(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"), QStringLiteral("PadraoReciboPersonalizado"));
    cobre->Define(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado"), layout);
  } else {
    cobre->Define(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"), QStringLiteral("CarnetReciboTopo"));
  }

  cobre->Chama(QStringLiteral("DocumentosCobranca.Add"));
  // Puts "Documento." before each property name, so "NomeSacado" is set as "Documento.NomeSacado".
  // The document must have been added first.
  auto doc = [&](const char* p, const rtl::Variant& v) { cobre->Define(QStringLiteral("Documento.") + QString::fromLatin1(p), v); };
  const QString hoje = rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), e.Hoje);
  doc("NumeroDocumento", NomeArquivoValido(l.Texto(QStringLiteral("NUMERO_DOCUMENTO"))));
  doc("NomeSacado", l.Valor(QStringLiteral("NOME_CLIENTE")));
  // Just the value "F" selects the CPF property; any other value, an empty one included, goes out
  // as a CNPJ.
  if (l.Texto(QStringLiteral("TIPO_INSCRICAO")) == QLatin1String("F")) doc("CPFSacado", l.Valor(QStringLiteral("CNPJ_CLIENTE")));
  else doc("CNPJSacado", l.Valor(QStringLiteral("CNPJ_CLIENTE")));
  doc("EnderecoSacado", l.Valor(QStringLiteral("ENDERECO")));
  doc("BairroSacado", l.Valor(QStringLiteral("BAIRRO")));
  doc("CidadeSacado", l.Valor(QStringLiteral("CIDADE")));
  doc("EstadoSacado", l.Valor(QStringLiteral("UF")));
  doc("CepSacado", l.Valor(QStringLiteral("CEP")));
  doc("DataDocumento", hoje);
  // A Null due date is not formatted; the property is then not set at all.
  if (!l.Nulo(QStringLiteral("DATA_VENCIMENTO")))
    doc("DataVencimento", rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), l.Valor(QStringLiteral("DATA_VENCIMENTO")).toDateTime()));
  doc("DataProcessamento", hoje);
  doc("ValorDocumento", l.Numero(QStringLiteral("VALOR")));

  // The title's daily interest stays as set here: nothing below writes it over.
  if (e.CalculoMora == QLatin1String("METODO_C")) doc("PercentualJurosDiaAtraso", l.Numero(QStringLiteral("MORA_DIARIA")));
  else doc("ValorJurosDiaAtraso", l.Numero(QStringLiteral("MORA_DIARIA")));
  // The same MULTA column is a percentage under METODO_A and an amount otherwise: a value of 2
  // means 2% in the first case and 2.00 in the second.
  if (e.CalculoMulta == QLatin1String("METODO_A")) doc("PercentualMultaAtraso", l.Numero(QStringLiteral("MULTA")));
  else doc("valorMultaAtraso", l.Numero(QStringLiteral("MULTA")));

  // The observation (value option 0) says whether it speaks of the abatement itself.
  const rtl::Variant bancoObs = !e.BancoCorrespondente.isNull() && !e.BancoCorrespondente.toString().isEmpty()
                                    ? rtl::Variant(e.BancoCorrespondente.toFloat())
                                    : rtl::Variant(e.CodigoBanco);
  // A filled correspondent bank takes the place of the title's bank here: with correspondent 320
  // and bank 1, the text of bank 320 is read. The account can still supply its own text.
  const TObservacaoBanco obs = LeObservacaoBanco(bancoObs.toFloat(), l.Valor(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")));
  TSinaisObservacao sinais;
  QString instrucoes;
  if (obs.Existe())
    instrucoes = SubstituiVariaveisObservacao(obs.Observacao.toString(), l, e.DadosObservacao, obs.GerarObsPadraoVariaveis, 0, sinais);

  // Must follow the substitution, which sets the flag tested here. With the parameter at 1 and an
  // abatement of 10, the discount is 10 when the text lacks the abatement marker and 0 when it has
  // it, so the abatement is not given twice.
  const bool abate = !e.DescontoAbatimentoBoleto.isNull() && e.DescontoAbatimentoBoleto.toFloat() == 1 && sinais.ObservacaoValorAbatimento == 0;
  doc("ValorDesconto", abate ? l.Numero(QStringLiteral("DESCONTO_ABATIMENTO")) : 0.0);
  doc("ValorOutrosAcrescimos", 0.0);
  doc("PadroesBoleto.Demonstrativo", QString());
  doc("PadroesBoleto.InstrucoesCaixa", instrucoes);

  cobre->Chama(QStringLiteral("Documento.EnderecosEmailSacado.Add"));
  doc("EnderecosEmailSacado.Item.Nome", l.Valor(QStringLiteral("NOME_CLIENTE")));
  doc("EnderecosEmailSacado.Item.Endereco", QString());
  doc("ControleProcessamentoDocumento.Imprime", 0);
  doc("ControleProcessamentoDocumento.EnviaEmail", 0);
  doc("ControleProcessamentoDocumento.GravaRemessa", 0);

  doc("NossoNumero", e.NossoNumero);
  // Read back from the component, so that the checks below judge the number the component now
  // holds and not the one passed in.
  const QString nossoNumero = cobre->Le(QStringLiteral("Documento.NossoNumero")).toString();
  const QString mascara = cobre->Le(QStringLiteral("MascaraNossoNumero")).toString();
  // The check digit is requested while the number is no longer than the mask: with a mask of 11
  // characters, a number of 11 asks for it and one of 12 does not.
  if (!nossoNumero.isEmpty() && nossoNumero.size() < mascara.size() + 1) doc("CalculaDacNossoNumero", true);
  // The empty test comes first so that an empty text is not converted. A text such as "000"
  // converts to 0 and is refused too; the throw comes before the print call.
  if (nossoNumero.isEmpty() || rtl::StrToFloat(nossoNumero) == 0)
    throw ENossoNumeroInvalido(QStringLiteral("Nosso Número em branco ou Inválido (") + nossoNumero + QStringLiteral(")"));
  cobre->Chama(QStringLiteral("ImprimeBoletosSemPreview"));
}

}  // namespace collection
