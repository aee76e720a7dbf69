// Remittance and return files of bank 104 (Caixa Econômica Federal), in the CNAB240 and the
// CNAB400 layouts.
#include <QStringList>

#include "bankslip/cnab_registro.h"
#include "bankslip/regras_comum.h"
#include "platform/rtl/exceptions.h"

namespace bankslip::cnab {

namespace {

// Titles and return headers are compared with this text. The records of the 240 layout also carry
// the bank's number inside their own literals, such as 1040000, which do not follow a change made
// here.
const QString kCodigo = QStringLiteral("104");
// Used in error messages. The names written into the records are separate literals.
const QString kNome = QStringLiteral("Caixa Econ. Federal");

// The noreturn mark matters to the callers: they go on to index lines and titles straight after a
// failed check would have thrown.
[[noreturn]] void Erro(const QString& mensagem) { throw rtl::Exception(mensagem); }

// The 240 layout has one column for the type. Other types go as 3 for the beneficiary but as 9 for
// the payer, which is why InscricaoSacado240 is a separate function.
QLatin1StringView InscricaoCedente240(TTipoInscricao tipo) {
  switch (tipo) {
    case tiPessoaFisica: return QLatin1StringView("1");
    case tiPessoaJuridica: return QLatin1StringView("2");
    default: return QLatin1StringView("3");
  }
}

// Differs from InscricaoCedente240 in the default alone: 9 instead of 3.
QLatin1StringView InscricaoSacado240(TTipoInscricao tipo) {
  switch (tipo) {
    case tiPessoaFisica: return QLatin1StringView("1");
    case tiPessoaJuridica: return QLatin1StringView("2");
    default: return QLatin1StringView("9");
  }
}

// The two-column form of the 400 layout. Here beneficiary and payer share one table, with 03 for
// other types.
QLatin1StringView Inscricao400(TTipoInscricao tipo) {
  switch (tipo) {
    case tiPessoaFisica: return QLatin1StringView("01");
    case tiPessoaJuridica: return QLatin1StringView("02");
    default: return QLatin1StringView("03");
  }
}

// One answer fills two adjacent columns, 61 and 62 of the P segment, so every case must give two
// characters. Values without a case go out as 52.
QLatin1StringView Emissao240(TEmissaoBoleto e) {
  switch (e) {
    case ebBancoEmite: return QLatin1StringView("11");
    case ebClienteEmite: return QLatin1StringView("22");
    case ebBancoReemite: return QLatin1StringView("41");
    default: return QLatin1StringView("52");
  }
}

// Two occurrences share the code 31, so the file does not tell them apart. The default relies on
// OcorrenciaInvalida not returning, as no value follows the switch. The 400 layout does not use
// this table: it accepts the registration alone.
QLatin1StringView Movimento240(const TztTitulo& t) {
  switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return QLatin1StringView("01");
    case toRemessaBaixar: return QLatin1StringView("02");
    case toRemessaConcederAbatimento: return QLatin1StringView("04");
    case toRemessaCancelarAbatimento: return QLatin1StringView("05");
    case toRemessaAlterarVencimento: return QLatin1StringView("06");
    case toRemessaConcederDesconto: return QLatin1StringView("07");
    case toRemessaCancelarDesconto: return QLatin1StringView("08");
    case toRemessaProtestar: return QLatin1StringView("09");
    case toRemessaCancelarInstrucaoProtesto: return QLatin1StringView("10");
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return QLatin1StringView("31");
    default: OcorrenciaInvalida(t);
  }
}

// These numbers belong to the 240 layout and differ from those in other layouts: edLetraCambio is
// 07 here and 09 in the CNAB400 table of banks 341 and 653. A kind without a case becomes 99.
QLatin1StringView Especie240(TEspecieDocumento e) {
  switch (e) {
    case edCheque: return QLatin1StringView("01");
    case edDuplicataMercantil: return QLatin1StringView("02");
    case edDuplicataMercantialIndicacao: return QLatin1StringView("03");
    case edDuplicataServico: return QLatin1StringView("04");
    case edDuplicataServicoIndicacao: return QLatin1StringView("05");
    case edDuplicataRural: return QLatin1StringView("06");
    case edLetraCambio: return QLatin1StringView("07");
    case edNotaCreditoComercial: return QLatin1StringView("08");
    case edNotaCreditoExportacao: return QLatin1StringView("09");
    case edNotaCreditoIndustrial: return QLatin1StringView("10");
    case edNotaCreditoRural: return QLatin1StringView("11");
    case edNotaPromissoria: return QLatin1StringView("12");
    case edNotaPromissoriaRural: return QLatin1StringView("13");
    case edTriplicataMercantil: return QLatin1StringView("14");
    case edTriplicataServico: return QLatin1StringView("15");
    case edNotaSeguro: return QLatin1StringView("16");
    case edRecibo: return QLatin1StringView("17");
    case edFatura: return QLatin1StringView("18");
    case edNotaDebito: return QLatin1StringView("19");
    case edApoliceSeguro: return QLatin1StringView("20");
    case edMensalidadeEscolar: return QLatin1StringView("21");
    case edParcelaConsorcio: return QLatin1StringView("22");
    default: return QLatin1StringView("99");
  }
}

// Looks up the two characters of the movement code. Several codes can give one result (03 and 30
// are both a refusal, 06 and 17 both a payment), but no code appears twice, so the order of the
// rows does not matter. Unknown codes become toRetornoOutrasOcorrencias and do not stop the
// reading.
TTipoOcorrencia Ocorrencia240(QStringView c) {
  static const struct {
    const char* codigo;
    TTipoOcorrencia tipo;
  } kTabela[] = {{"02", toRetornoRegistroConfirmado},
                 {"03", toRetornoRegistroRecusado},
                 {"30", toRetornoRegistroRecusado},
                 {"06", toRetornoLiquidado},
                 {"17", toRetornoLiquidado},
                 {"09", toRetornoBaixado},
                 {"12", toRetornoRecebimentoInstrucaoConcederAbatimento},
                 {"13", toRetornoRecebimentoInstrucaoCancelarAbatimento},
                 {"14", toRetornoRecebimentoInstrucaoAlterarVencimento},
                 {"19", toRetornoRecebimentoInstrucaoProtestar},
                 {"20", toRetornoRecebimentoInstrucaoSustarProtesto},
                 {"23", toRetornoEncaminhadoACartorio},
                 {"24", toRetornoRetiradoDeCartorio},
                 {"25", toRetornoProtestado},
                 {"26", toRetornoComandoRecusado},
                 {"27", toRetornoRecebimentoInstrucaoAlterarDados},
                 {"28", toRetornoDebitoTarifas},
                 {"36", toRetornoRecebimentoInstrucaoConcederDesconto},
                 {"37", toRetornoRecebimentoInstrucaoCancelarDesconto},
                 {"43", toRetornoProtestoOuSustacaoEstornado},
                 {"44", toRetornoBaixaOuLiquidacaoEstornada},
                 {"45", toRetornoDadosAlterados}};
  // Both characters are indexed below, so any other length has to leave first.
  if (c.size() != 2) return toRetornoOutrasOcorrencias;
  for (const auto& e : kTabela)
    if (c[0] == QLatin1Char(e.codigo[0]) && c[1] == QLatin1Char(e.codigo[1])) return e.tipo;
  return toRetornoOutrasOcorrencias;
}

// The 400 layout numbers its occurrences differently, so the two tables cannot be merged: 2 is a
// write-off here and a confirmed registration in Ocorrencia240. The argument is a number, so the
// text 021 arrives as 21 and counts as paid.
TTipoOcorrencia Ocorrencia400(qint64 c) {
  switch (c) {
    case 1: return toRetornoRegistroConfirmado;
    case 2:
    case 23:
    case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21:
    case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28:
    case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31:
    case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Reads both the beneficiary's and the payer's type. The 3 and the 9 written for other types both
// come back as tiOutro, and so does an empty piece, which the length test keeps from being
// indexed.
TTipoInscricao Inscricao240Lida(QStringView c) {
  if (c.size() != 1) return tiOutro;
  if (c[0] == u'1') return tiPessoaFisica;
  if (c[0] == u'2') return tiPessoaJuridica;
  return tiOutro;
}

// The two-column counterpart for the 400 layout. The comparison is exact, so a lone "1" gives
// tiOutro.
TTipoInscricao Inscricao400Lida(QStringView c) {
  if (c == QLatin1StringView("01")) return tiPessoaFisica;
  if (c == QLatin1StringView("02")) return tiPessoaJuridica;
  return tiOutro;
}

// Agency-and-account check digit.
QString DigitoAgenciaConta(const TztContaBancaria& conta) {
  // The digit covers the agency over 5 columns and the account over 12, filled with zeros, 17
  // digits in all. These are the widths ContaCorrente240 writes, and they must stay equal for the
  // digit to belong to the printed fields.
  return Modulo11Base9(QString(FormatarCampo(conta.CodigoAgencia, 5, false, QChar('0')) +
                       FormatarCampo(conta.NumeroConta, 12, false, QChar('0'))));
}

// The account fields of the 240 layout: agency, its digit, account, its digit and the agency-and-account digit.
Registro& ContaCorrente240(Registro& r, const TztContaBancaria& conta) {
  // Takes 5 + 1 + 12 + 1 + 1 = 20 columns and returns the same record, so the caller can go on
  // chaining. Both headers and the P segment depend on that width.
  return r.Numero(conta.CodigoAgencia, 5, "A agência")
      .Numero(conta.DigitoAgencia, 1, "O dígito da agência")
      .Numero(conta.NumeroConta, 12, "A conta")
      .Numero(conta.DigitoConta, 1, "O dígito da conta")
      .Numero(DigitoAgenciaConta(conta), 1, "O dígito da agência e conta");
}

// Called for the first title before anything is written and again for each title in the loop, so a
// wrong first title yields no line at all.
void ConferirTitulo240(const TztTitulo& t) {
  if (CodigoBanco3(t) != kCodigo)
    Erro(QStringLiteral("O título (Nosso Número: %1) não pertence ao banco %2 (%3)").arg(t.NossoNumero, kCodigo, kNome));
}

// Whole days from the due date to a later date.
qint64 DiasAposVencimento(const TztTitulo& t, rtl::TDateTime data) {
  // DateOf drops the time on both sides: due on the 10th at 18:00 and protested on the 15th at
  // 09:00 gives 5, not 4. The result would be negative for an earlier date, but the callers ask
  // only when the date is after the due date.
  return qint64(rtl::DateOf(data) - rtl::DateOf(t.DataVencimento));
}

// Writes the file header, one lot header, a P and a Q segment for each title, the lot trailer and
// the file trailer: 2 x titles + 4 lines. The trailers take their totals from saida.Linhas(), so
// saida must be empty at the start and nothing else may write to it meanwhile. Lines are handed
// over one by one, so an exception at a later title comes after the earlier ones went out.
bool GerarRemessaCNAB240(TztCobranca& cobranca, TztSaidaRemessa& saida) {
  const TztTituloList& titulos = cobranca.Titulos();
  if (titulos.Count() == 0) Erro(QStringLiteral("Não há títulos para gerar remessa"));
  const TztTitulo& primeiro = titulos[0];
  // Both headers are filled from the first title, so its bank is checked before they are written.
  ConferirTitulo240(primeiro);
  const TztCedente& cedente = primeiro.Cedente();
  const TztContaBancaria& conta = cedente.ContaBancaria();

  {
    Registro r(240, kCodigo, nullptr);
    // Columns 1 to 52. The beneficiary's document stands at 19 to 32 and its code at 33 to 48, the
    // places where LerRetornoCNAB240 looks for them in a return header.
    r.Literal(QLatin1StringView("1040000"))
        .Literal(QLatin1StringView("0"))
        .Brancos(9)
        .Literal(InscricaoCedente240(cedente.TipoInscricao))
        .Documento(cedente.NumeroCPFCGC, 14, "O CPF/CNPJ do cedente")
        .Numero(cedente.CodigoCedente, 16, "O código do cedente")
        .Brancos(4);
    // The account fields fill columns 53 to 72 and the chain goes on with the name at 73. The
    // single "1" after the bank's name falls on column 143; a return has 2 there, which is how the
    // reader refuses a remittance. A test file differs in the REMESSA-TESTE text alone, whose 20
    // columns are otherwise passed an empty text.
    ContaCorrente240(r, conta)
        .Texto(cedente.Nome, 30)
        .Texto(QStringLiteral("CAIXA ECONOMICA FEDERAL"), 30)
        .Brancos(10)
        .Literal(QLatin1StringView("1"))
        .Data(cobranca.DataArquivo, true, "A data do arquivo")
        .Hora(cobranca.DataArquivo)
        .Inteiro(cobranca.NumeroArquivo, 6, "O número do arquivo")
        .Literal(QLatin1StringView("030"))
        .Zeros(5)
        .Brancos(20)
        .Texto(cobranca.TipoMovimento == tmRemessaTeste ? QStringLiteral("REMESSA-TESTE") : QString(), 20)
        .Brancos(29);
    saida.Linha(r.Fim());
  }
  {
    Registro r(240, kCodigo, nullptr);
    // The document takes 15 columns here against 14 in the file header, so everything after it,
    // the account fields included, lies one column further to the right.
    r.Literal(QLatin1StringView("1040001"))
        .Literal(QLatin1StringView("1R0100020 "))
        .Literal(InscricaoCedente240(cedente.TipoInscricao))
        .Documento(cedente.NumeroCPFCGC, 15, "O CPF/CNPJ do cedente")
        .Numero(cedente.CodigoCedente, 16, "O código do cedente")
        .Brancos(4);
    // The account ends at column 73. The file number then falls on 184 to 191 and the date on 192
    // to 199, the same places the reader uses in the lot header of a return.
    ContaCorrente240(r, conta)
        .Texto(cedente.Nome, 30)
        .Brancos(80)
        .Inteiro(cobranca.NumeroArquivo, 8, "O número do arquivo")
        .Data(cobranca.DataArquivo, true, "A data do arquivo")
        .Brancos(41);
    saida.Linha(r.Fim());
  }

  for (int i = 0; i < titulos.Count(); ++i) {
    const TztTitulo& t = titulos[i];
    // The first title passes this a second time; for the others it is the only bank check.
    ConferirTitulo240(t);
    const TztContaBancaria& c = t.Cedente().ContaBancaria();
    // Worked out once, as both segments must carry the same movement. It also comes before the P
    // segment is written, so an occurrence without a code cannot leave a P line without its Q.
    const QLatin1StringView movimento = Movimento240(t);
    // Code, date and amount of the interest are decided together: without a positive amount the
    // code is 4 and the other two are sent as 0, even if the title holds a date.
    const bool mora = t.ValorMoraJuros > 0;
    // The discount follows the same pattern, with 0 as the code for none.
    const bool desconto = t.ValorDesconto > 0;
    // The date must be strictly after the due date. One that is equal or earlier counts as no
    // protest instead of giving a zero or negative term.
    const bool protesto = t.DataProtesto > t.DataVencimento;
    // The same rule for the write-off: only a date after the due date gives a term in days.
    const bool baixa = t.DataBaixa > t.DataVencimento;
    {
      Registro r(240, kCodigo, &t);
      // Each title takes two numbers: the first gets 1 for P and 2 for Q, the second 3 and 4. Five
      // columns end at 99999, so 49999 titles are the most whose two numbers both fit.
      r.Literal(QLatin1StringView("10400013"))
          .Inteiro(2 * i + 1, 5, "O número sequencial do registro")
          .Literal(QLatin1StringView("P "))
          .Literal(movimento);
      // The account is this title's own, not the one of the headers. SeuNumero is sent twice in
      // this record, over 11 columns and, near the end, over 25.
      ContaCorrente240(r, c)
          .Brancos(9)
          .Numero(t.NossoNumero, 11, "O nosso número")
          .Literal(QLatin1StringView("111"))
          .Literal(Emissao240(t.EmissaoBoleto))
          .Alfanumerico(t.SeuNumero, 11, "O seu número")
          .Brancos(4)
          .Data(t.DataVencimento, true, "A data de vencimento", true)
          .Valor(t.ValorDocumento, 15, "O valor do documento")
          .Zeros(5)
          .Brancos(1)
          .Literal(Especie240(t.EspecieDocumento))
          .Literal(t.AceiteDocumento == adSim ? QLatin1StringView("A") : QLatin1StringView("N"))
          .Data(t.DataDocumento, true, "A data do documento")
          .Literal(mora ? QLatin1StringView("1") : QLatin1StringView("4"))
          .Data(mora ? t.DataMoraJuros : 0, true, "A data de mora/juros")
          .Valor(mora ? t.ValorMoraJuros : 0, 15, "O valor de mora/juros")
          .Literal(desconto ? QLatin1StringView("1") : QLatin1StringView("0"))
          .Data(desconto ? t.DataDesconto : 0, true, "A data do desconto")
          .Valor(desconto ? t.ValorDesconto : 0, 15, "O valor do desconto")
          .Valor(t.ValorIOF, 15, "O valor do IOF")
          .Valor(t.ValorAbatimento, 15, "O valor do abatimento")
          .Identificador(t.SeuNumero, 25, "O seu número");
      // Both branches must fill 3 columns, 221 to 223: a code and two digits of days, or the fixed
      // 300. With the due date on the 10th and the protest on the 15th, the code is 1 and the term
      // 5 days.
      if (protesto)
        r.Literal(QLatin1StringView("1")).Inteiro(DiasAposVencimento(t, t.DataProtesto), 2, "O prazo de protesto em dias");
      else
        r.Literal(QLatin1StringView("300"));
      // The same holds for these 4 columns, 224 to 227: a code and three digits of days, or the
      // fixed 2000.
      if (baixa)
        r.Literal(QLatin1StringView("1")).Inteiro(DiasAposVencimento(t, t.DataBaixa), 3, "O prazo de baixa em dias");
      else
        r.Literal(QLatin1StringView("2000"));
      // The two characters and 11 blanks complete the 240 columns, whichever branches were taken
      // above.
      r.Literal(QLatin1StringView("09")).Brancos(11);
      saida.Linha(r.Fim());
    }
    {
      const TztPessoa& s = t.Sacado;
      const TztEndereco& e = s.Endereco();
      Registro r(240, kCodigo, &t);
      // The Q segment completes the P just written, with the next number and the same movement.
      // Street, number and complement share one field of 40, and the CEP takes 8 columns and the
      // state 2.
      r.Literal(QLatin1StringView("10400013"))
          .Inteiro(2 * i + 2, 5, "O número sequencial do registro")
          .Literal(QLatin1StringView("Q "))
          .Literal(movimento)
          .Literal(InscricaoSacado240(s.TipoInscricao))
          .Documento(s.NumeroCPFCGC, 15, "O CPF/CNPJ do sacado")
          .Texto(s.Nome, 40)
          .Texto(e.Rua + u' ' + e.Numero + u' ' + e.Complemento, 40)
          .Texto(e.Bairro, 15)
          .CEP(e.CEP())
          .Texto(e.Cidade, 15)
          .Estado(e.Estado())
          .Literal(QLatin1StringView("0"))
          .Zeros(15)
          .Brancos(71);
      saida.Linha(r.Fim());
    }
  }
  {
    Registro r(240, kCodigo, nullptr);
    // The count should cover the lot header, the segments and this trailer. Linhas() at this point
    // has the file header but not yet this line, so the two cancel out: three titles give 2 + 6 =
    // 8. Adding 1 here, as the file trailer does, would make the total wrong.
    r.Literal(QLatin1StringView("10400015"))
        .Brancos(9)
        .Inteiro(saida.Linhas(), 6, "O número de registros do lote")
        .Zeros(6)
        .Zeros(17)
        .Brancos(23)
        .Zeros(6)
        .Zeros(17)
        .Brancos(31)
        .Brancos(117);
    saida.Linha(r.Fim());
  }
  {
    Registro r(240, kCodigo, nullptr);
    // The file total does include this line, hence the + 1: three titles give 9 lines so far and a
    // total of 10. The 000001 before it is fixed because one lot is written per file; a second lot
    // would have to change it.
    r.Literal(QLatin1StringView("10499999"))
        .Brancos(9)
        .Literal(QLatin1StringView("000001"))
        .Inteiro(saida.Linhas() + 1, 6, "O número de registros do arquivo")
        .Brancos(6)
        .Brancos(205);
    saida.Linha(r.Fim());
  }
  return true;
}

// Writes a header, one line per title and a trailer, numbered like the file of banks 341 and 653,
// but with an account of 11 columns and a file number in the header. Each line goes to saida at
// once, so a title refused later comes after the lines before it.
bool GerarRemessaCNAB400(TztCobranca& cobranca, TztSaidaRemessa& saida) {
  const TztTituloList& titulos = cobranca.Titulos();
  if (titulos.Count() == 0) Erro(QStringLiteral("Não há títulos para gerar remessa"));
  {
    const TztTitulo& t = titulos[0];
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    Registro r(400, kCodigo, nullptr);
    // The date ends at column 100, and the 289 blanks place the file number at 390 to 394, where
    // LerRetornoCNAB400 reads it. The record number takes the last 6 columns.
    r.Literal(QLatin1StringView("01REMESSA01"))
        .Texto(QStringLiteral("COBRANCA"), 15)
        .Numero(conta.CodigoAgencia, 4, "A agência")
        .Numero(conta.NumeroConta, 11, "A conta")
        .Identificador(conta.DigitoConta, 1, "O dígito da conta")
        .Brancos(4)
        .Texto(t.Cedente().Nome, 30)
        .Numero(conta.Banco.Codigo(), 3, "O código do banco")
        .Texto(QStringLiteral("C ECON FEDERAL"), 15)
        .Data(cobranca.DataArquivo, false, "A data do arquivo")
        .Brancos(289)
        .Inteiro(cobranca.NumeroArquivo, 5, "O número do arquivo")
        .Literal(QLatin1StringView("000001"));
    saida.Linha(r.Fim());
  }
  for (int i = 0; i < titulos.Count(); ++i) {
    const TztTitulo& t = titulos[i];
    if (CodigoBanco3(t) != kCodigo) Erro(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(kCodigo, kNome));
    // The layout carries the registration of a title only.
    if (t.TipoOcorrencia != toRemessaRegistrar) OcorrenciaInvalida(t);
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    const TztEndereco& e = t.Sacado.Endereco();
    Registro r(400, kCodigo, &t);
    // The occurrence is the fixed 01 because the check above lets registrations alone through;
    // accepting others means replacing that literal too. The run of 13 + 6 + 13 + 13 + 13 = 58
    // zeros covers columns 161 to 218, so whatever amounts the title holds for interest, discount,
    // IOF or rebate are not sent in this layout.
    r.Literal(QLatin1StringView("1"))
        .Literal(Inscricao400(t.Cedente().TipoInscricao))
        .Documento(t.Cedente().NumeroCPFCGC, 14, "O CPF/CNPJ do cedente")
        .Numero(conta.CodigoAgencia, 4, "A agência")
        .Numero(conta.NumeroConta, 11, "A conta")
        .Identificador(conta.DigitoConta, 1, "O dígito da conta")
        .Brancos(2)
        .Literal(QLatin1StringView("00"))
        .Identificador(t.SeuNumero, 25, "O seu número")
        .Numero(t.NossoNumero, 10, "O nosso número")
        .Numero(t.CalcularDigitoNossoNumero(), 1, "O dígito do nosso número")
        .Brancos(3)
        .Texto(t.Instrucoes.Text(), 30)
        .Numero(t.Carteira, 2, "A carteira")
        .Literal(QLatin1StringView("01"))
        .Identificador(t.SeuNumero, 10, "O seu número")
        .Data(t.DataVencimento, false, "A data de vencimento", true)
        .Valor(t.ValorDocumento, 13, "O valor do documento")
        .Numero(conta.Banco.Codigo(), 3, "O código do banco")
        .Zeros(5)
        .Literal(QLatin1StringView("09N"))
        .Data(t.DataDocumento, false, "A data do documento")
        .Brancos(4)
        .Zeros(13 + 6 + 13 + 13 + 13)
        .Literal(Inscricao400(t.Sacado.TipoInscricao))
        .Documento(t.Sacado.NumeroCPFCGC, 14, "O CPF/CNPJ do sacado")
        .Texto(t.Sacado.Nome, 40)
        .Texto(e.Rua + u' ' + e.Numero + u' ' + e.Complemento, 40)
        .Texto(e.Bairro, 12)
        .CEP(e.CEP())
        .Texto(e.Cidade, 15)
        .Estado(e.Estado())
        .Zeros(16)
        .Brancos(22)
        .Literal(QLatin1StringView("00001"))
        .Inteiro(i + 2, 6, "O número sequencial do registro");
    saida.Linha(r.Fim());
  }
  Registro r(400, kCodigo, nullptr);
  // For three titles this is record 5: the header, the titles and the trailer itself.
  r.Literal(QLatin1StringView("9")).Brancos(393).Inteiro(titulos.Count() + 2, 6, "O número sequencial do registro");
  saida.Linha(r.Fim());
  return true;
}

// Reads the file header and the lot header, then pairs each T segment with the U segment right
// after it to make one title. It reports problems by throwing. The old titles are cleared first,
// so a failure leaves just the titles completed so far.
void LerRetornoCNAB240(TztCobranca& cobranca, TztLinhasRetorno& retorno) {
  TztTituloList& titulos = cobranca.Titulos();
  titulos.Clear();
  if (retorno.Vazio()) Erro(QStringLiteral("O retorno está vazio. Não há dados para processar"));
  const QString& h = retorno.Linha();
  // The exact length has to be settled before h is indexed below. The layout is marked laOutro
  // before the exception, so the caller finds it set even though the reading failed.
  if (h.size() != 240) {
    cobranca.LayoutArquivo = laOutro;
    Erro(QStringLiteral("Tamanho de registro diferente de 240 bytes. Tamanho = %1 bytes").arg(h.size()));
  }
  cobranca.LayoutArquivo = laCNAB240;
  // Indexes count from 0 and Trecho from 1, so this is column 143. GerarRemessaCNAB240 writes 1
  // there, and its files are refused here.
  if (h[142] != u'2')
    Erro(cobranca.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
  if (Trecho(h, 1, 3) != kCodigo)
    Erro(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(kCodigo, kNome));
  // Column 8 of the line, which the file header in the remittance above also fills with 0.
  if (h[7] != u'0')
    Erro(QStringLiteral("Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));
  {
    // The second line is looked at without moving the reader, because h is still needed for the
    // beneficiary's data below.
    const QString& lote = retorno.Adiante(1);
    if (Trecho(lote, 9, 11) != QLatin1StringView("T01")) Erro(QStringLiteral("Este não é um lote de retorno de cobrança"));
    const LinhaRetorno cabecalhoLote(lote, 2);
    cabecalhoLote.ConfereTamanho(240);
    cobranca.DataArquivo = cabecalhoLote.Data(192, 199, "data do arquivo");
    // Eight columns hold at most 99999999, which fits an int.
    cobranca.NumeroArquivo = int(cabecalhoLote.Inteiro(184, 191, "número do arquivo", true));
  }

  // The beneficiary and its account, from the file header, on every title (held once for all).
  TztTitulo cabecalho;
  {
    // cabecalho is not one of the titles of the file: it carries the beneficiary the others share
    // and stands in as the previous title for the first one. It is filled before the reader moves,
    // while h is still the current line.
    TztCedente& c = cabecalho.Cedente();
    c.TipoInscricao = Inscricao240Lida(Trecho(h, 18, 18));
    c.NumeroCPFCGC = TrechoTexto(h, 19, 32);
    c.CodigoCedente = TrechoTexto(h, 33, 48);
    c.ContaBancaria().CodigoAgencia = TrechoTexto(h, 53, 57);
    c.ContaBancaria().DigitoAgencia = TrechoTexto(h, 58, 58);
    c.ContaBancaria().NumeroConta = TrechoTexto(h, 59, 70);
    c.ContaBancaria().DigitoConta = TrechoTexto(h, 71, 71);
    c.Nome = Trecho(h, 73, 102).trimmed().toString();
    c.ContaBancaria().Banco.AtribuiCodigo(TrechoTexto(h, 1, 3));
  }

  // Every title starts from the header alone: the fields its own segments leave out stay empty
  // rather than keep another title's values. The lot's header (line 2) and the last two lines
  // (the trailers) hold no titles.
  retorno.Avancar();
  while (retorno.Avancar() && retorno.Seguem(2)) {
    const QString& l = retorno.Linha();
    // Column 14 holds the segment letter. Other segments are passed over without a length test,
    // among them a U that does not come right after a T.
    if (Caracter(l, 14) != u'T') continue;
    const LinhaRetorno T(l, retorno.Numero());
    T.ConfereTamanho(240);
    auto titulo = std::make_unique<TztTitulo>();
    TztTitulo& t = *titulo;
    t.CompartilharCedente(cabecalho);
    // For the first title this is cabecalho, so there is always a title to compare with and no
    // null test is needed, unlike in the 400 reader.
    const TztTitulo& anterior = titulos.Count() > 0 ? titulos[titulos.Count() - 1] : cabecalho;
    t.TipoOcorrencia = Ocorrencia240(Trecho(l, 16, 17));
    t.NossoNumero = TrechoTexto(l, 47, 56);
    t.SeuNumero = TrechoTexto(l, 59, 69);
    t.DataVencimento = T.Data(74, 81, "data de vencimento");
    t.ValorDocumento = T.Valor(82, 96, "valor do título");
    t.Sacado.TipoInscricao = Inscricao240Lida(Trecho(l, 133, 133));
    t.Sacado.NumeroCPFCGC = Repetido(Trecho(l, 134, 148), anterior.Sacado.NumeroCPFCGC);
    t.Sacado.Nome = Repetido(Trecho(l, 149, 188).trimmed(), anterior.Sacado.Nome);
    t.ValorDespesaCobranca = T.Valor(199, 213, "tarifa de cobrança");
    t.MotivoRejeicaoComando = Repetido(Trecho(l, 214, 223), anterior.MotivoRejeicaoComando);
    // Its U segment, when the next line is one and is not a trailer (the T line is left behind).
    if (retorno.Seguem(3) && Caracter(retorno.Adiante(1), 14) == u'U') {
      retorno.Avancar();
      const LinhaRetorno U(retorno.Linha(), retorno.Numero());
      U.ConfereTamanho(240);
      t.ValorMoraJuros = U.Valor(18, 32, "valor de mora/juros");
      t.ValorDesconto = U.Valor(33, 47, "valor do desconto");
      t.ValorAbatimento = U.Valor(48, 62, "valor do abatimento");
      t.ValorIOF = U.Valor(63, 77, "valor do IOF");
      t.ValorOutrasDespesas = U.Valor(108, 122, "outras despesas", true);
      t.ValorOutrosCreditos = U.Valor(123, 137, "outros créditos", true);
      t.DataCredito = U.Data(146, 153, "data do crédito");
    }
    // A title is added once both of its segments are read, so a bad U line drops its T as well:
    // the unique_ptr still owns the title then and frees it.
    titulos.Insert(titulos.Count(), titulo.release());
  }
}
// Each line that begins with 1 is a complete title, so no pairing is needed here. Problems are
// reported by throwing, and the list then keeps the titles read before the bad line.
void LerRetornoCNAB400(TztCobranca& cobranca, TztLinhasRetorno& retorno) {
  TztTituloList& titulos = cobranca.Titulos();
  titulos.Clear();
  if (retorno.Vazio()) Erro(QStringLiteral("O retorno está vazio. Não há dados para processar"));
  const QString& h = retorno.Linha();
  // The length comes first and marks the layout laOutro on failure, as in the 240 reader. It also
  // covers the header, which is why no ConfereTamanho is called for it below.
  if (h.size() != 400) {
    cobranca.LayoutArquivo = laOutro;
    Erro(QStringLiteral("Tamanho de registro diferente de 400 bytes. Tamanho = %1 bytes").arg(h.size()));
  }
  cobranca.LayoutArquivo = laCNAB400;
  if (!h.startsWith(QLatin1StringView("02RETORNO01COBRANCA")))
    Erro(cobranca.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
  if (Trecho(h, 77, 79) != kCodigo)
    Erro(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(kCodigo, kNome));
  // Copied before the loop moves the reader off the header; each newly built beneficiary gets this
  // name.
  const QString nomeCedente = Trecho(h, 47, 76).trimmed().toString();
  {
    const LinhaRetorno cabecalho(h, 1);
    cobranca.DataArquivo = cabecalho.Data(95, 100, "data do arquivo");
    cobranca.NumeroArquivo = int(cabecalho.Inteiro(390, 394, "número do arquivo", true));
  }

  // Every line but the first and the last.
  while (retorno.Avancar() && retorno.Seguem(1)) {
    const QString& l = retorno.Linha();
    // Lines of other types are skipped before their length is tested.
    if (!l.startsWith(u'1')) continue;
    const LinhaRetorno L(l, retorno.Numero());
    L.ConfereTamanho(400);
    auto titulo = std::make_unique<TztTitulo>();
    TztTitulo& t = *titulo;
    // The titles of one file are one beneficiary's: the one of the title before is kept once when
    // the line names it again (its other fields are this reader's too).
    const TztTitulo* anterior = titulos.Count() > 0 ? &titulos[titulos.Count() - 1] : nullptr;
    const TTipoInscricao inscricao = Inscricao400Lida(Trecho(l, 2, 3));
    // Account at 22 to 32 and digit at 33, the columns read in the other branch; change them
    // together. The first title has a null anterior and must go to that branch, because this one
    // dereferences it.
    if (MesmoCedente(anterior, inscricao, l, PosicoesConta{22, 32, 33})) {
      t.CompartilharCedente(*anterior);
    } else {
      TztCedente& c = t.Cedente();
      c.TipoInscricao = inscricao;
      c.NumeroCPFCGC = TrechoTexto(l, 4, 17);
      // The header was already matched against kCodigo, so the constant serves and the line is not
      // asked for the bank.
      c.ContaBancaria().Banco.AtribuiCodigo(kCodigo);
      c.Nome = nomeCedente;
      c.ContaBancaria().CodigoAgencia = TrechoTexto(l, 18, 21);
      c.ContaBancaria().NumeroConta = TrechoTexto(l, 22, 32);
      c.ContaBancaria().DigitoConta = TrechoTexto(l, 33, 33);
    }
    t.SeuNumero = TrechoTexto(l, 38, 62);
    t.ValorDocumento = L.Valor(153, 165, "valor do título");
    t.ValorIOF = L.Valor(215, 227, "valor do IOF");
    t.ValorAbatimento = L.Valor(228, 240, "valor do abatimento");
    t.ValorDesconto = L.Valor(241, 253, "valor do desconto");
    t.ValorMoraJuros = L.Valor(267, 279, "valor de mora/juros");
    t.ValorOutrosCreditos = L.Valor(280, 292, "outros créditos", true);
    t.NossoNumero = TrechoTexto(l, 63, 72);
    t.TipoOcorrencia = Ocorrencia400(L.Inteiro(80, 82, "código de ocorrência"));
    t.MotivoRejeicaoComando = Repetido(Trecho(l, 80, 82), anterior ? anterior->MotivoRejeicaoComando : t.MotivoRejeicaoComando);
    // With no title before it, the first one passes its own field, so a null anterior is not
    // dereferenced.
    t.Carteira = Repetido(Trecho(l, 107, 108), anterior ? anterior->Carteira : t.Carteira);
    t.ValorDespesaCobranca = L.Valor(176, 188, "tarifa de cobrança");
    t.DataCredito = L.Data(294, 299, "data do crédito");
    t.Sacado.Nome = Repetido(Trecho(l, 325, 354), anterior ? anterior->Sacado.Nome : t.Sacado.Nome);
    // Appends in file order, after the last field was read, and hands the title over from the
    // unique_ptr.
    titulos.Insert(titulos.Count(), titulo.release());
  }
}

}  // namespace

// The layout set in the collection picks the writer. The caller must tell two failures apart: an
// unsupported layout returns false, while an empty list or a bad title throws.
bool GerarRemessa104(TztCobranca& cobranca, TztSaidaRemessa& saida) {
  switch (cobranca.LayoutArquivo) {
    case laCNAB240: return GerarRemessaCNAB240(cobranca, saida);
    case laCNAB400: return GerarRemessaCNAB400(cobranca, saida);
    default:
      // A layout this bank does not write: failure, and no file.
      return false;
  }
}

// Collects the lines locally and replaces remessa at the end, so false or an exception leaves it
// empty and not partly filled.
bool GerarRemessa104(TztCobranca& cobranca, rtl::TStringList& remessa) {
  remessa.Clear();
  SaidaLista saida;
  // The SaidaLista argument selects the overload above, not this function again.
  if (!GerarRemessa104(cobranca, saida)) return false;
  remessa = rtl::TStringList(saida.linhas);
  return true;
}

// The layout is found from the file itself, by the length of its first line, and overwrites
// whatever LayoutArquivo held. The result is true or an exception. Clearing the titles first means
// that even an empty or unreadable return leaves none of an earlier one.
bool LerRetorno104(TztCobranca& cobranca, TztLinhasRetorno& retorno) {
  cobranca.Titulos().Clear();
  if (retorno.Vazio()) Erro(QStringLiteral("O retorno está vazio. Não há dados para processar"));
  // Only the first line is measured here; the readers check the lines they use.
  const qsizetype tamanho = retorno.Linha().size();
  if (tamanho == 240) {
    cobranca.LayoutArquivo = laCNAB240;
    LerRetornoCNAB240(cobranca, retorno);
  } else if (tamanho == 400) {
    cobranca.LayoutArquivo = laCNAB400;
    LerRetornoCNAB400(cobranca, retorno);
  } else {
    // Set before throwing, so the collection does not keep the layout of an earlier file.
    cobranca.LayoutArquivo = laOutro;
    Erro(QStringLiteral("Tamanho de registro inválido: %1").arg(tamanho));
  }
  return true;
}

}  // namespace bankslip::cnab
