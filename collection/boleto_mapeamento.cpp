/*
 * Turns a selection row and its context into the properties of a slip title, then works out what
 * is to be stored with it. MapeiaBoleto goes from bank, beneficiary and account to wallet,
 * amounts, instruction lines, payer and guarantor. Later steps read what earlier ones left: the
 * correspondent bank steers address and instructions, and the flags raised while the observation
 * is substituted decide whether the abatement is applied. InstrucoesGravadas runs last, on the
 * finished instruction list.
 */
#include "collection/boleto_mapeamento.h"

#include <cmath>

#include "core/rotinas.h"
#include "core/u_kolva_sys.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"

namespace collection {

using bankslip::TztTitulo;

namespace {

// Amounts go to the slip with four decimal places.
double Moeda(double v) { return std::round(v * 10000.0) / 10000.0; }

// Oracle keeps no empty texts: an empty text is a null.
bool Nulo(const rtl::Variant& v) { return v.isNull() || (v.type() == rtl::Variant::Type::String && v.toString().isEmpty()); }

// Null and empty text give 0, which stands for no date here; other text is parsed as a date, and
// the remaining types are converted directly.
rtl::TDateTime Data(const rtl::Variant& v) {
  if (Nulo(v)) return 0;
  if (v.type() == rtl::Variant::Type::String) return rtl::StrToDate(v.toString());
  return v.toDateTime();
}

// Goes through a number, so the mask's zeros pad on the left: 1234 with "000000000" gives
// "000001234".
QString Mascara(const QString& mascara, const rtl::Variant& v) { return rtl::FormatFloat(mascara, v.toFloat()); }

// Drops punctuation and keeps leading zeros: "01.234.567/0001-89" gives "01234567000189".
QString Digitos(const QString& texto) {
  QString s;
  for (QChar c : texto)
    if (c.isDigit()) s += c;
  return s;
}

const QString kDoisBrancos = QStringLiteral("  ");

}  // namespace

// Both branches produce exactly eight entries, with empty texts where there is nothing to store.
// An observation that is not blank wins completely: the instruction list is then not looked at.
QStringList InstrucoesGravadas(const QString& observacao, const rtl::TStringList& instrucoes) {
  QStringList linhas;
  if (!observacao.trimmed().isEmpty()) {
    QString resto = observacao;
    // Line breaks go first so that a sentence may run over several lines. No space is put in their
    // place.
    resto.remove(QLatin1Char('\r'));
    resto.remove(QLatin1Char('\n'));
    for (int i = 0; i < 8; ++i) {
      // Each round takes the text up to and including the next full stop. "Pagar no banco. Sem
      // desconto" gives "Pagar no banco." and then empty lines, since a rest without a full stop
      // is not stored. The stop inside an amount such as 1.234,00 ends a piece as well. The cut to
      // 70 characters shortens the stored line, but the whole piece is removed from the rest.
      const int ponto = resto.indexOf(QLatin1Char('.'));
      const QString parte = ponto < 0 ? QString() : resto.left(ponto + 1);
      linhas << parte.trimmed().left(70);
      resto.remove(0, parte.size());
    }
  } else {
    // A short list is filled up with empty lines; the ninth and later instructions are not stored.
    for (int i = 0; i < 8; ++i) linhas << (i < instrucoes.Count() ? instrucoes[i].left(70) : QString());
  }
  return linhas;
}

TResultadoMapeamento MapeiaBoleto(TztTitulo& b, const TLinhaBoleto& l, const TContextoMapeamento& ctx) {
  TResultadoMapeamento r;
  // A Null bank reads as 0, which matches none of the bank rules below. This variable keeps the
  // row's own bank even where the slip is given code 237.
  const int banco = static_cast<int>(l.Numero(QStringLiteral("CODIGO_BANCO")));
  const QString metodo = ctx.MetodoFaturamento;
  const int opcao = ctx.OpcaoValor;
  const double valor = l.Numero(QStringLiteral("VALOR"));
  const int cobrancaRegistrada = static_cast<int>(l.Numero(QStringLiteral("COBRANCA_REGISTRADA")));
  auto T = [&](const char* c) { return l.Texto(QString::fromLatin1(c)); };
  auto N = [&](const char* c) { return l.Numero(QString::fromLatin1(c)); };
  auto V = [&](const char* c) { return l.Valor(QString::fromLatin1(c)); };

  // Payment place, due date, Julian date, instalment.
  if (Nulo(V("LOCAL_PAGAMENTO")))
    b.LocalPagamento = banco == 341 ? QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ") : T("CIDADE");
  else
    b.LocalPagamento = T("LOCAL_PAGAMENTO");
  b.Cedente().LinhaDigitavelRecibPagador = T("LINHA_DIGITAVEL_RECIB_PAGADOR");
  b.DataVencimento = Data(V("DATA_VENCIMENTO"));
  b.DataJuliana = T("VENCIMENTO_JULIANO");
  b.Parcela = T("PARCELA");
  b.TipoIdentificadorBoleto = static_cast<int>(N("TIPO_IDENTIFICADOR_BOLETO"));
  b.CobrancaRegistrada = cobrancaRegistrada;

  // Banks 107 and 741 are built by the rules of bank 237.
  b.Cedente().ContaBancaria().Banco.AtribuiCodigo(banco == 107 || banco == 741 ? QStringLiteral("237") : QString::number(banco));

  // Beneficiary.
  b.Cedente().Nome = !T("NOME_CEDENTE").isEmpty() ? T("NOME_CEDENTE") : ctx.DadosCedente.Texto(QStringLiteral("CEDENTE"));
  // Replaces the name chosen above, even when NOME_BENEFICIARIO is empty.
  if (banco == 604) b.Cedente().Nome = T("NOME_BENEFICIARIO");
  if (N("IMPRIME_ENDERECO_CEDENTE") == 1) b.Cedente().EnderecoCedente = T("ENDERECO_CEDENTE");
  b.Cedente().IdentificacaoEmpresa = T("IDENTIFICACAO_EMPRESA_COBRANCA");
  b.Cedente().CodigoEmpresaBanco = T("CODIGO_EMPRESA_BANCO");

  // Banks 707 and 224 both take the agreement code from OPERACAO_DAYCOVAL, but only 707 reads the
  // beneficiary code and digit from the DAYCOVAL columns.
  if (banco == 707) {
    b.Cedente().CodigoCedente = Mascara(QStringLiteral("000000000"), V("CODIGO_CEDENTE_DAYCOVAL"));
    b.Cedente().DigitoCodigoCedente = T("DIGITO_CEDENTE_DAYCOVAL");
    b.Cedente().CodigoConvenio = T("OPERACAO_DAYCOVAL");
  } else if (banco == 224) {
    b.Cedente().CodigoCedente = Mascara(QStringLiteral("000000000"), V("CODIGO_CEDENTE"));
    b.Cedente().DigitoCodigoCedente = T("DIGITO_CEDENTE");
    b.Cedente().CodigoConvenio = T("OPERACAO_DAYCOVAL");
  } else {
    // The length is that of the text before masking. For bank 33, "12345" becomes "0012345", while
    // an eight-character code gets nine digits like the other banks: "12345678" becomes
    // "012345678".
    const bool curto = banco == 33 && T("CODIGO_CEDENTE").size() <= 7;
    b.Cedente().CodigoCedente = Mascara(curto ? QStringLiteral("0000000") : QStringLiteral("000000000"), V("CODIGO_CEDENTE"));
    b.Cedente().DigitoCodigoCedente = T("DIGITO_CEDENTE");
    b.Cedente().CodigoConvenio = T("CODIGO_EMPRESA_BANCO");
  }
  // Tests the row's text and not the masked code, which would have nine digits here.
  b.Cedente().Cedente7posicoes = banco == 104 && T("CODIGO_CEDENTE").size() == 7;

  // Account.
  auto& conta = b.Cedente().ContaBancaria();
  conta.NumeroConta = T("CONTA_CORRENTE_DEFAULT");
  conta.DigitoConta = T("DIGITO_CONTA_CORRENTE_DEFAULT");
  conta.TipoConta = T("TIPO_CONTA");
  conta.BancoCorrespondente = T("BANCO_CORRESPONDENTE");
  conta.UsoBanco = T("USO_BANCO_COBRANCA");
  conta.ImprimirDigitoBoleto = static_cast<int>(N("IMPRIME_DIGITO_VERIFICADOR"));
  conta.CIP = T("CIP");
  conta.NossoNumeroRegraPadrao = static_cast<int>(N("NOSSO_NUMERO_REGRA_PADRAO"));
  // Both Null and empty text fall back to "B".
  conta.BoletoResponsabilidade = Nulo(V("BOLETO_RESPONSABILIDADE")) ? QStringLiteral("B") : T("BOLETO_RESPONSABILIDADE");
  b.AceiteDocumento = T("ACEITE_COBRANCA") == QLatin1String("S") ? bankslip::adSim : bankslip::adNao;

  // Replaces the agreement code set in the beneficiary branch above, so it has to come after it.
  if (banco == 246 || banco == 643) b.Cedente().CodigoConvenio = T("CODIGO_CONVENIO_PAGAMENTO");
  if (banco == 453) {
    // Positions count from 0: two characters of type from 4, seven of number from 6, one digit at
    // 13. "00001234567890" splits into "12", "3456789" and "0". A shorter text gives shorter or
    // empty parts.
    const QString id = T("IDENTIFICACAO_EMPRESA_COBRANCA");
    conta.TipoContrato = id.mid(4, 2);
    conta.NumeroContrato = id.mid(6, 7);
    conta.DigitoContrato = id.mid(13, 1);
  }
  // Kept for the instruction lines too: with this correspondent there is no blank line before the
  // observation and no standard METODO_E text.
  const bool correspondente320 = conta.BancoCorrespondente == QLatin1String("320");
  if (correspondente320) {
    const TLinhaBoleto& c = ctx.DadosCedente;
    b.Cedente().RazaoSocial = c.Texto(QStringLiteral("CEDENTE"));
    b.Cedente().NumeroCPFCGC = SoNumeros15(c.Texto(QStringLiteral("CGC")));
    b.Cedente().Endereco().Rua = c.Texto(QStringLiteral("ENDERECO"));
    b.Cedente().Endereco().SetCEP(c.Texto(QStringLiteral("CEP")).left(8));
    b.Cedente().Endereco().Bairro = c.Texto(QStringLiteral("BAIRRO"));
    b.Cedente().Endereco().Cidade = c.Texto(QStringLiteral("CIDADE"));
    b.Cedente().Endereco().SetEstado(c.Texto(QStringLiteral("UF")).left(2));
  }
  // Looks at the code held by the slip, so it depends on AtribuiCodigo having run. It also comes
  // after the block above, and its street replaces the one set there.
  if (b.Cedente().ContaBancaria().Banco.Codigo() == QLatin1String("399") && cobrancaRegistrada == 0) {
    b.Cedente().Endereco().Rua = T("ENDERECO_CEDENTE");
    b.Cedente().Endereco().Complemento = T("COMPLEMENTO_CEDENTE");
  }

  // Agency data.
  const TLinhaBoleto& ag = ctx.Agencia;
  // These values come from the context's agency row, not from the selection row.
  conta.CodigoAgencia = ag.Texto(QStringLiteral("CODIGO_AGENCIA_DEFAULT"));
  conta.DigitoAgencia = ag.Texto(QStringLiteral("DIGITO_AGENCIA_DEFAULT"));
  conta.CodigoAgenciaCorrespondente = ag.Texto(QStringLiteral("CODIGO_AGENCIA_CORRESPONDENTE"));
  conta.DigitoAgenciaCorrespondente = ag.Texto(QStringLiteral("DIGITO_AGENCIA_CORRESPONDENTE"));
  conta.NumeroContaCorrespondente = ag.Texto(QStringLiteral("NUMERO_CONTA_CORRESPONDENTE"));
  conta.DigitoContaCorrespondente = ag.Texto(QStringLiteral("DIGITO_CONTA_CORRESPONDENTE"));
  conta.PostoAgencia = ag.Texto(QStringLiteral("POSTO_AGENCIA"));
  r.PostoAgencia = conta.PostoAgencia;
  // Empty values keep their place, so the six positions stay fixed: agency 1234 with digit 5 and
  // no correspondent gives "1234|5||||".
  r.DadosAgenciaBoleto = QStringList{conta.CodigoAgencia, conta.DigitoAgencia, conta.CodigoAgenciaCorrespondente,
                                     conta.DigitoAgenciaCorrespondente, conta.NumeroContaCorrespondente,
                                     conta.DigitoContaCorrespondente}
                             .join(QLatin1Char('|'));

  b.DataDocumento = Data(V("DATA_EMISSAO"));
  b.NumeroDocumento = NomeArquivoValido(T("NUMERO_TITULO"));
  b.DataProcessamento = ctx.Agora;
  b.NossoNumero = ctx.NumeroBoletoTitulo;

  // Wallet: the rows are tried from the top.
  const int tipoCobranca = static_cast<int>(N("TIPO_COBRANCA_CARTEIRA"));
  if (Nulo(V("CARTEIRA_IMPRESSAO"))) {
    // Without a print wallet the bank rules decide, and CARTEIRA serves the rest.
    if (banco == 453) b.Carteira = QStringLiteral("CS-46");
    else if (banco == 422 && metodo == QLatin1String("METODO_H")) b.Carteira = QStringLiteral("02");
    else if (banco == 399) b.Carteira = cobrancaRegistrada == 1 ? QStringLiteral("CSB") : QStringLiteral("CNR");
    else if (banco == 741) b.Carteira = QStringLiteral("19");
    else b.Carteira = T("CARTEIRA");
  } else {
    // A print wallet does not override bank 741. For bank 399 it gives way to CSB or CNR while the
    // wallet's collection type is 0: registered with type 0 gives CSB, registered with type 1
    // gives CARTEIRA_IMPRESSAO.
    if (banco == 741) b.Carteira = QStringLiteral("19");
    else if (banco == 399 && cobrancaRegistrada == 1 && tipoCobranca == 0) b.Carteira = QStringLiteral("CSB");
    else if (banco == 399 && cobrancaRegistrada == 0 && tipoCobranca == 0) b.Carteira = QStringLiteral("CNR");
    else b.Carteira = T("CARTEIRA_IMPRESSAO");
  }

  b.ValorDocumento = Moeda(valor);
  // The updated value of option 2 already includes interest and deductions, as the notice added
  // further down tells the payer. Discount, abatement and daily interest are therefore not set,
  // which would count them twice.
  if (opcao != 2) {
    // These methods treat VALOR_DESCONTO as an abatement, and METODO_E alone gives it a date. The
    // other methods use it as a discount tied to DATA_DESCONTO.
    if (metodo == QLatin1String("METODO_C") || metodo == QLatin1String("METODO_H") || metodo == QLatin1String("METODO_E")) {
      b.ValorAbatimento = Moeda(N("VALOR_DESCONTO"));
      if (metodo == QLatin1String("METODO_E")) b.DataAbatimento = Data(V("DATA_DESCONTO"));
    } else {
      b.DataDesconto = Data(V("DATA_DESCONTO"));
      b.ValorDesconto = Moeda(N("VALOR_DESCONTO"));
    }
    // Under METODO_C the column is a percentage of the title: 1000 at 0.2 gives 1000 * 0.2 / 100 =
    // 2.00 a day. Otherwise it is already an amount.
    b.ValorMoraJuros = Moeda(ctx.CalculoMora == QLatin1String("METODO_C") ? valor * N("MORA_DIARIA") / 100.0 : N("MORA_DIARIA"));
  }

  // Observation and instruction lines.
  b.GeraObsevacaoPadraoVariaveis = 0;
  b.Instrucoes.Clear();
  QString observacaoSubstituida;
  const bool comObservacao = ctx.Observacao.Existe();
  if (comObservacao) {
    if (!correspondente320) b.Instrucoes.Add(kDoisBrancos);
    b.GeraObsevacaoPadraoVariaveis = ctx.Observacao.GerarObsPadraoVariaveis;
    // Besides returning the text, this fills r.Sinais, which the abatement rule near the end
    // reads. Moving it below that rule would let the abatement through even when the text already
    // mentions it.
    observacaoSubstituida = SubstituiVariaveisObservacao(ctx.Observacao.Observacao.toString(), l, ctx.DadosObservacao,
                                                         ctx.Observacao.GerarObsPadraoVariaveis, opcao, r.Sinais);
    b.Instrucoes.Add(observacaoSubstituida);
    r.ObservacaoBoleto = ctx.Observacao.Observacao.toString();
  }

  // Any other kind leaves the property untouched. The billing-method branches below may still
  // replace it with edFatura, so this has to stay before them.
  const QString especie = T("ESPECIE_BOLETO").trimmed();
  if (especie == QLatin1String("DM")) b.EspecieDocumento = bankslip::edDuplicataMercantil;
  else if (especie == QLatin1String("DMI")) b.EspecieDocumento = bankslip::edDuplicataMercantialIndicacao;

  const QString multa = rtl::FloatToStr(N("MULTA"));
  if (metodo == QLatin1String("METODO_B") && N("EMPRESA_LOCAL") == 1) {
    b.Instrucoes.Add(kDoisBrancos);
    // The limit itself belongs to the longer term: 300.00 gives 20 days, 300.01 gives 5.
    b.Instrucoes.Add(valor > 300 ? QStringLiteral("PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO")
                                 : QStringLiteral("PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"));
    b.Instrucoes.Add(kDoisBrancos);
    b.Instrucoes.Add(QStringLiteral("C.N.P.J./CEDENTE - ") + ctx.DadosCedente.Texto(QStringLiteral("CGC")));
    b.Instrucoes.Add(kDoisBrancos);
    // Two more blank lines when no observation was added above.
    if (!comObservacao) {
      b.Instrucoes.Add(kDoisBrancos);
      b.Instrucoes.Add(kDoisBrancos);
    }
    b.Instrucoes.Add(QStringLiteral("(") + T("CODIGO_CLIENTE_REPRESENTANTE") + QStringLiteral(") (NF: ") +
                     rtl::FloatToStr(N("NOTA_SAIDA")) + QStringLiteral(")"));
  } else if (metodo == QLatin1String("METODO_E") && !comObservacao) {
    // Standard METODO_E texts, used when there is no observation. Bank 453 has its own wording;
    // correspondent 320 gets none and keeps the document kind set above.
    if (banco == 453) {
      b.EspecieDocumento = bankslip::edFatura;
      if (opcao != 2) b.Instrucoes.Add(QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%"));
      b.Instrucoes.Add(QStringLiteral("Sujeito a protesto apos 05 dias do vencimento"));
    } else if (!correspondente320) {
      b.EspecieDocumento = bankslip::edFatura;
      // Bank 1 gets the document kind but no instruction lines.
      if (banco != 1) {
        if (opcao != 2) b.Instrucoes.Add(QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%"));
        b.Instrucoes.Add(QStringLiteral("***Ordem de pagamento nao quita o boleto***"));
        if (r.Sinais.ObservacaoDiasProtesto == 0)
          b.Instrucoes.Add(QStringLiteral("Sujeito a protesto apos 03 dias do vencimento"));
      }
    }
  } else if (metodo == QLatin1String("METODO_H") && banco == 107) {
    // Unlike the METODO_E texts, these are added whether or not there is an observation.
    b.EspecieDocumento = bankslip::edFatura;
    if (opcao != 2)
      b.Instrucoes.Add(QStringLiteral("Após o vencimento cobrar R$") + rtl::FormatFloat(QStringLiteral(",0.00"), valor * N("MULTA")) +
                       QStringLiteral(" diários, referentes a mora."));
    b.Instrucoes.Add(QStringLiteral("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."));
  }
  if (opcao == 2) {
    b.Instrucoes.Add(QStringLiteral("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO."));
    b.Instrucoes.Add(QStringLiteral("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."));
  }

  // Payer.
  b.Sacado.Nome = T("NOME_CLIENTE");
  // Anything but "F", an empty value included, makes the payer a company, whose number goes
  // through SoNumeros15; a person's number is passed as the row has it.
  if (T("TIPO_INSCRICAO") != QLatin1String("F")) {
    b.Sacado.TipoInscricao = bankslip::tiPessoaJuridica;
    b.Sacado.NumeroCPFCGC = SoNumeros15(T("CNPJ_CLIENTE"));
  } else {
    b.Sacado.TipoInscricao = bankslip::tiPessoaFisica;
    b.Sacado.NumeroCPFCGC = T("CNPJ_CLIENTE");
  }
  b.Sacado.Endereco().Rua = T("ENDERECO");
  b.Sacado.Endereco().SetCEP(T("CEP").left(8));
  b.Sacado.Endereco().Bairro = T("BAIRRO");
  b.Sacado.Endereco().Cidade = T("CIDADE");
  b.Sacado.Endereco().SetEstado(T("UF").left(2));

  // Needs both the sales parameter at 1 and a text that did not have the abatement marker. An
  // abatement of 10 gives 10 then, and 0 as soon as the observation mentions it.
  b.DescontoAbatimento =
      ctx.Parametros.Numero(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO")) == 1 && r.Sinais.ObservacaoValorAbatimento == 0
          ? Moeda(N("DESCONTO_ABATIMENTO"))
          : 0.0;

  // Either a correspondent bank or the print flag brings in the guarantor; otherwise the slip's
  // guarantor is left alone.
  if (!Nulo(V("BANCO_CORRESPONDENTE")) || N("IMPRIME_SACADOR_AVALISTA") == 1) {
    b.SacadoAvalista().Nome = T("SACADOR_AVALISTA");
    const QString digitos = Digitos(T("SACADOR_AVALISTA_CNPJ"));
    if (digitos.isEmpty()) {
      b.SacadoAvalista().NumeroCPFCGC = QStringLiteral("000000000000000");
    } else {
      bool ok = false;
      // Digits too many for a 64-bit number fail the conversion and stop the mapping with an
      // error.
      const qulonglong n = digitos.toULongLong(&ok);
      if (!ok) throw rtl::EConvertError(rtl::InvalidIntegerMessage(digitos));
      // The conversion loses leading zeros and the width of 14 puts them back: 1234567000189
      // becomes "01234567000189".
      b.SacadoAvalista().NumeroCPFCGC = QStringLiteral("%1").arg(n, 14, 10, QLatin1Char('0'));
    }
  }
  // With no financial parameters the slip keeps its own default, which differs from setting aNao.
  if (!ctx.ParametrosFinanceiro.Vazia())
    b.ImprimeComprovanteEntrega =
        ctx.ParametrosFinanceiro.Numero(QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA")) == 1 ? bankslip::aSim : bankslip::aNao;

  // Has to stay after the last Instrucoes.Add, because without an observation the stored lines are
  // copied from that list. With one, the substituted text is stored and the lines added by billing
  // method are not.
  r.InstrucoesGravadas = InstrucoesGravadas(observacaoSubstituida, b.Instrucoes);
  return r;
}

}  // namespace collection
