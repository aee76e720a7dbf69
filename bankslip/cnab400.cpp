// CNAB400 remittance and return files of banks 341 and 653 (the same 400-character layout).
#include <QStringList>

#include "bankslip/cnab_registro.h"
#include "platform/rtl/exceptions.h"

namespace bankslip::cnab {

namespace {

// A type other than person or company, an unset one included, is sent as 03, so the two columns
// are filled whatever the title holds. InscricaoRetorno reads the same codes back.
QLatin1StringView CodigoInscricao(TTipoInscricao tipo) {
  switch (tipo) {
    case tiPessoaFisica: return QLatin1StringView("01");
    case tiPessoaJuridica: return QLatin1StringView("02");
    default: return QLatin1StringView("03");
  }
}

// Nothing follows the switch, so the default branch relies on OcorrenciaInvalida not coming back.
// A new remittance occurrence needs its own case here, or its titles stop the whole file.
QLatin1StringView CodigoOcorrencia(const TztTitulo& t) {
  switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return QLatin1StringView("01");
    case toRemessaBaixar: return QLatin1StringView("02");
    case toRemessaConcederAbatimento: return QLatin1StringView("04");
    case toRemessaCancelarAbatimento: return QLatin1StringView("05");
    case toRemessaAlterarVencimento: return QLatin1StringView("06");
    case toRemessaAlterarNumeroControle: return QLatin1StringView("08");
    case toRemessaProtestar: return QLatin1StringView("09");
    case toRemessaCancelarInstrucaoProtesto: return QLatin1StringView("18");
    case toRemessaDispensarJuros: return QLatin1StringView("47");
    default: OcorrenciaInvalida(t);
  }
}

// Some kinds share a code, so a round trip through the bank can lose detail:
// edNotaPromissoriaRural goes out as 02 and EspecieRetorno reads 02 as edNotaPromissoria. Kinds
// without a case go out as 99.
QLatin1StringView CodigoEspecie(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return QLatin1StringView("01");
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return QLatin1StringView("02");
    case edNotaSeguro: return QLatin1StringView("03");
    case edMensalidadeEscolar: return QLatin1StringView("04");
    case edRecibo: return QLatin1StringView("05");
    case edContrato: return QLatin1StringView("06");
    case edCosseguros: return QLatin1StringView("07");
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return QLatin1StringView("08");
    case edLetraCambio: return QLatin1StringView("09");
    case edNotaDebito: return QLatin1StringView("13");
    default: return QLatin1StringView("99");
  }
}

// The code arrives as a number, so the text 06 matches case 6. A code without a case is no error:
// it becomes toRetornoOutrasOcorrencias and the title is still read.
TTipoOcorrencia OcorrenciaRetorno(qint64 codigo) {
  switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6:
    case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16:
    case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34:
    case 45: return toRetornoDespesasProtesto;
    case 35:
    case 46: return toRetornoDespesasSustacaoProtesto;
    // The list has gaps on purpose of the switch: 32, 34, 35, 45 and 46 have their own cases
    // above, while 31, 47, 49 and 50 have none and go to the default.
    case 26: case 27: case 28: case 29: case 30: case 33:
    case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44:
    case 48:
    case 51: case 52: case 53: case 54: case 55: case 56: return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Compares the two characters exactly, without trimming or converting to a number, so "1 " does
// not match "01". Where CodigoEspecie joins two kinds in one code, the table names the general
// one.
TEspecieDocumento EspecieRetorno(QStringView codigo) {
  static const struct {
    const char* codigo;
    TEspecieDocumento especie;
  } kEspecies[] = {{"01", edDuplicataMercantil}, {"02", edNotaPromissoria}, {"03", edNotaSeguro},
                   {"04", edMensalidadeEscolar}, {"05", edRecibo},          {"06", edContrato},
                   {"07", edCosseguros},         {"08", edDuplicataServico}, {"09", edLetraCambio},
                   {"13", edNotaDebito}};
  for (const auto& e : kEspecies)
    if (codigo == QLatin1StringView(e.codigo)) return e.especie;
  return edOutros;
}

// The reverse of CodigoInscricao: 03, blanks and unknown text all come back as tiOutro.
TTipoInscricao InscricaoRetorno(QStringView codigo) {
  if (codigo == QLatin1StringView("01")) return tiPessoaFisica;
  if (codigo == QLatin1StringView("02")) return tiPessoaJuridica;
  return tiOutro;
}

}  // namespace

// The lines are gathered in a local SaidaLista and handed over only once the whole file is done. A
// layout refusal or an exception halfway therefore leaves remessa empty, without half a file or
// the lines of an earlier call.
bool GerarRemessaCNAB400Itau(TztCobranca& cobranca, rtl::TStringList& remessa, const QString& codigo,
                             const QString& nome) {
  remessa.Clear();
  SaidaLista saida;
  // The type of saida selects the TztSaidaRemessa overload below, so this is not a recursive call.
  if (!GerarRemessaCNAB400Itau(cobranca, saida, codigo, nome)) return false;
  remessa = rtl::TStringList(saida.linhas);
  return true;
}

// Writes a header, one line per title and a trailer, numbered without gaps: three titles give
// header 1, titles 2 to 4 and trailer 5. Each line goes to saida as soon as it is complete, so an
// exception at a later title comes after the earlier lines were handed over.
bool GerarRemessaCNAB400Itau(TztCobranca& cobranca, TztSaidaRemessa& saida, const QString& codigo,
                             const QString& nome) {
  // The banks' one layout; a collection that asks for another gets no file.
  if (cobranca.LayoutArquivo != laCNAB400) return false;
  const TztTituloList& titulos = cobranca.Titulos();
  // An empty collection throws, unlike the wrong layout above, which returns false. The test has
  // to come before the header, which reads titulos[0].
  if (titulos.Count() == 0) throw rtl::Exception(QStringLiteral("Não há títulos para gerar remessa"));

  {
    // The header takes the beneficiary and the account from the first title, while every title
    // line below uses its own.
    const TztTitulo& t = titulos[0];
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    Registro r(400, codigo, nullptr);
    // The fields are placed by order alone, so their widths must add up to 400: the date takes 6
    // columns, and the 294 blanks bring the record to column 394, before the 6 of the sequence
    // number. A changed width has to be made up in a neighbouring filler.
    r.Literal(QLatin1StringView("01REMESSA01"))
        .Texto(QStringLiteral("COBRANCA"), 15)
        .Numero(conta.CodigoAgencia, 4, "A agência")
        .Literal(QLatin1StringView("00"))
        .Numero(conta.NumeroConta, 5, "A conta")
        .Identificador(conta.DigitoConta, 1, "O dígito da conta")
        .Brancos(8)
        .Texto(t.Cedente().Nome, 30)
        .Numero(conta.Banco.Codigo(), 3, "O código do banco")
        .Texto(nome, 15)
        .Data(cobranca.DataArquivo, false, "A data do arquivo")
        .Brancos(294)
        .Literal(QLatin1StringView("000001"));
    saida.Linha(r.Fim());
  }

  for (int i = 0; i < titulos.Count(); ++i) {
    const TztTitulo& t = titulos[i];
    // A file belongs to one bank, so a title of another one stops the generation instead of being
    // left out.
    if (CodigoBanco3(t) != codigo)
      throw rtl::Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(codigo, nome));
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    const TztEndereco& endereco = t.Sacado.Endereco();
    Registro r(400, codigo, &t);
    // The widths again add up to 400, with 8 columns for the CEP, 2 for the state and 6 for each
    // date. Street, number and complement share one field of 40. The sequence number is i + 2
    // because i starts at 0 and the header is record 1.
    r.Literal(QLatin1StringView("1"))
        .Literal(CodigoInscricao(t.Cedente().TipoInscricao))
        .Documento(t.Cedente().NumeroCPFCGC, 14, "O CPF/CNPJ do cedente")
        .Numero(conta.CodigoAgencia, 4, "A agência")
        .Literal(QLatin1StringView("00"))
        .Numero(conta.NumeroConta, 5, "A conta")
        .Identificador(conta.DigitoConta, 1, "O dígito da conta")
        .Brancos(8)
        .Identificador(t.SeuNumero, 25, "O seu número")
        .Numero(t.NossoNumero, 8, "O nosso número")
        .Zeros(13)
        .Numero(t.Carteira, 3, "A carteira")
        .Brancos(21)
        .Literal(QLatin1StringView("I"))
        .Literal(CodigoOcorrencia(t))
        .Identificador(t.NumeroDocumento, 10, "O número do documento")
        .Data(t.DataVencimento, false, "A data de vencimento", true)
        .Valor(t.ValorDocumento, 13, "O valor do documento")
        .Numero(conta.Banco.Codigo(), 3, "O código do banco")
        .Zeros(5)
        .Literal(CodigoEspecie(t.EspecieDocumento))
        .Literal(t.AceiteDocumento == adSim ? QLatin1StringView("A") : QLatin1StringView("N"))
        .Data(t.DataDocumento, false, "A data do documento")
        .Brancos(4)
        .Valor(t.ValorMoraJuros, 13, "O valor de mora/juros")
        .Data(t.DataDesconto, false, "A data do desconto")
        .Valor(t.ValorDesconto, 13, "O valor do desconto")
        .Valor(t.ValorIOF, 13, "O valor do IOF")
        .Valor(t.ValorAbatimento, 13, "O valor do abatimento")
        .Literal(CodigoInscricao(t.Sacado.TipoInscricao))
        .Documento(t.Sacado.NumeroCPFCGC, 14, "O CPF/CNPJ do sacado")
        .Texto(t.Sacado.Nome, 30)
        .Brancos(10)
        .Texto(endereco.Rua + u' ' + endereco.Numero + u' ' + endereco.Complemento, 40)
        .Texto(endereco.Bairro, 12)
        .CEP(endereco.CEP())
        .Texto(endereco.Cidade, 15)
        .Estado(endereco.Estado())
        .Brancos(43)
        .Inteiro(i + 2, 6, "O número sequencial do registro");
    saida.Linha(r.Fim());
  }

  // 1 + 393 + 6 columns make 400. The number is the count of titles plus the header and this
  // trailer.
  Registro r(400, codigo, nullptr);
  r.Literal(QLatin1StringView("9")).Brancos(393).Inteiro(titulos.Count() + 2, 6, "O número sequencial do registro");
  saida.Linha(r.Fim());
  return true;
}

// Checks the header, then turns each line that begins with 1 into a title. It either returns true
// or throws. The old titles are dropped first, so after a failure the list holds just the titles
// completed before the bad line.
bool LerRetornoCNAB400Itau(TztCobranca& cobranca, TztLinhasRetorno& retorno, const QString& codigo,
                           const QString& nome) {
  TztTituloList& titulos = cobranca.Titulos();
  titulos.Clear();
  if (retorno.Vazio())
    throw rtl::Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
  const QString& h = retorno.Linha();
  // The kind of file and the bank are tested before the record length, so a foreign file is
  // reported for what it is and not for its size.
  if (!h.startsWith(QLatin1StringView("02RETORNO01COBRANCA")))
    throw rtl::Exception(cobranca.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança"));
  if (Trecho(h, 77, 79) != codigo)
    throw rtl::Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(codigo, nome));
  // The name is copied out of the header now, because the loop moves the reader on and the title
  // lines are given this text.
  const QString nomeCedente = Trecho(h, 47, 76).trimmed().toString();
  {
    const LinhaRetorno cabecalho(h, 1);
    cabecalho.ConfereTamanho(400);
    cobranca.DataArquivo = cabecalho.Data(95, 100, "data do arquivo");
    // Five columns hold at most 99999, so the cast to int loses nothing.
    cobranca.NumeroArquivo = int(cabecalho.Inteiro(109, 113, "número do arquivo", true));
  }

  // Every line but the first and the last.
  while (retorno.Avancar() && retorno.Seguem(1)) {
    const QString& l = retorno.Linha();
    // Other record types are passed over before the length test, so just the title lines must
    // measure 400.
    if (!l.startsWith(u'1')) continue;
    const LinhaRetorno L(l, retorno.Numero());
    L.ConfereTamanho(400);
    // The unique_ptr owns the title while its fields are read: if one of them throws, the title is
    // freed and never reaches the list.
    auto titulo = std::make_unique<TztTitulo>();
    TztTitulo& t = *titulo;
    // The titles of one file are one beneficiary's: the one of the title before is kept once when
    // the line names it again (its other fields are this reader's too).
    const TztTitulo* anterior = titulos.Count() > 0 ? &titulos[titulos.Count() - 1] : nullptr;
    const TTipoInscricao inscricao = InscricaoRetorno(Trecho(l, 2, 3));
    // The positions are those of the account (24 to 28) and its digit (29) read in the other
    // branch, and both places must change together. anterior is null for the first title, which
    // has to take the other branch because this one dereferences it.
    if (MesmoCedente(anterior, inscricao, l, PosicoesConta{24, 28, 29})) {
      t.CompartilharCedente(*anterior);
    } else {
      TztCedente& cedente = t.Cedente();
      TztContaBancaria& conta = cedente.ContaBancaria();
      cedente.TipoInscricao = inscricao;
      cedente.NumeroCPFCGC = TrechoTexto(l, 4, 17);
      conta.Banco.AtribuiCodigo(codigo);
      conta.CodigoAgencia = TrechoTexto(l, 18, 21);
      conta.NumeroConta = TrechoTexto(l, 24, 28);
      // This reader takes no separate beneficiary code from the line: the account number and its
      // digit fill that role too.
      cedente.CodigoCedente = conta.NumeroConta;
      conta.DigitoConta = TrechoTexto(l, 29, 29);
      cedente.DigitoCodigoCedente = conta.DigitoConta;
      cedente.Nome = nomeCedente;
    }
    t.SeuNumero = TrechoTexto(l, 38, 62);
    t.NossoNumero = TrechoTexto(l, 63, 70);
    // The return has the portfolio at 83 to 85, while the remittance above writes it at 84 to 86,
    // so positions cannot be copied from one to the other. The first title has no predecessor and
    // passes its own field.
    t.Carteira = Repetido(Trecho(l, 83, 85), anterior ? anterior->Carteira : t.Carteira);
    t.TipoOcorrencia = OcorrenciaRetorno(L.Inteiro(109, 110, "código de ocorrência"));
    t.ValorDocumento = L.Valor(153, 165, "valor do título");
    const QStringView especie = Trecho(l, 174, 175);
    // A blank kind and an unknown code both end as edOutros.
    t.EspecieDocumento = especie.trimmed().isEmpty() ? edOutros : EspecieRetorno(especie);
    t.ValorDespesaCobranca = L.Valor(176, 188, "tarifa de cobrança");
    t.ValorIOF = L.Valor(215, 227, "valor do IOF");
    t.ValorAbatimento = L.Valor(228, 240, "valor do abatimento");
    t.ValorDesconto = L.Valor(241, 253, "valor do desconto");
    t.ValorMoraJuros = L.Valor(267, 279, "valor de mora/juros");
    t.ValorOutrosCreditos = L.Valor(280, 292, "outros créditos", true);
    t.DataCredito = L.Data(296, 301, "data do crédito");
    // Of the payer this reader takes just the name, so the registration type is set to tiOutro.
    t.Sacado.TipoInscricao = tiOutro;
    t.Sacado.Nome = Repetido(Trecho(l, 325, 354), anterior ? anterior->Sacado.Nome : t.Sacado.Nome);
    // Inserting at Count() appends, which keeps the order of the file. It comes last, so the list
    // never holds a half-read title, and release() ends the ownership of the unique_ptr.
    titulos.Insert(titulos.Count(), titulo.release());
  }
  return true;
}

}  // namespace bankslip::cnab
