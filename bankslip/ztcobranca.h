#pragma once
// The bank-slip engine (unit ztCobranca): the slip text and check-digit routines, the slip model
// (TztTitulo with its beneficiary, payer, guarantor, account and bank), the bar code with its typed
// line and picture, and the dispatch to the rule class of each bank.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

#include "platform/rtl/datetime.h"
#include "platform/rtl/strings.h"

namespace bankslip {

class TztTitulo;

// ---------------------------------------------------------------------------------------------
// Slip text and check-digit routines. Digits are read as decimal text; a character that is not a
// decimal digit fails with the run-time's integer-conversion error (rtl::EConvertError).

// Weights 2, 1, 2, 1 ... from the rightmost digit, digit sums of the products; 10 - (sum mod 10), 10 -> 0.
QString Modulo10(QStringView digitos);
// Weights 2 up to pesoMaximo from the rightmost digit, restarting at 2. With restoPuro the remainder
// (sum mod 11, "0" to "10"); otherwise 11 - remainder, where 10 and 11 give 0.
QString Modulo11(QStringView digitos, int pesoMaximo = 9, bool restoPuro = false);
// Modulo11 with weights 2 to 9 and no raw remainder.
QString Modulo11Base9(QStringView digitos);
// Safra's variant: with restoPuro the remainder; otherwise remainder 0 gives 1, 1 gives 0, else 11 - r.
QString Modulo11Safra(QStringView digitos, int pesoMaximo = 9, bool restoPuro = false);
// Banco Rural: the i-th digit from the left times the i-th weight of "019731973197319731973", sum mod 10
// (at most 21 digits).
int Modulo10Rural(QStringView digitos);

// Fixed-width, upper-case, accent-free slip field (see the engine's notes in the .cpp).
QString FormatarCampo(const QString& texto, int tamanho, bool alinharEsquerda, QChar preenchimento);
// The text laid into an edit mask such as "!000\.000\.000\-00;0; " (CPF), "!00\.000\.000\/0000\-00;0; "
// (CNPJ) or "00000-000;0; " (postal code).
QString FormatarMascara(const QString& mascara, const QString& texto);
// The text from its first hyphen or digit 1 to 9 on; empty when there is none.
QString LimparZerosEsquerda(const QString& texto);

// Due factor: days from 07/10/1997 to the due date, restarting at 1000 from 22/02/2025 (count 10000).
// An unset due date or one before 07/10/1997 fails with an rtl::Exception.
QString FatorVencimento(rtl::TDateTime dataVencimento);
// Interleaved 2 of 5 element string (0 narrow, 1 wide) with start "0000" and stop "100"; "Erro" when
// the text holds a character that is not a decimal digit.
QString CodificarBarras(const QString& codigo);

// ---------------------------------------------------------------------------------------------
// Enumerations of the slip model.

enum TAceiteDocumento { adSim, adNao };
enum TImprimeComprovanteEntrega { aSim, aNao };
enum TImprimeFichaRegistro { tSim, tNao };
enum TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TEmissaoBoleto { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TEspecieDocumento {
  edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
  edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
  edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico, edDuplicataServicoIndicacao,
  edFatura, edLetraCambio, edMensalidadeEscolar, edNotaCreditoComercial, edNotaCreditoExportacao,
  edNotaCreditoIndustrial, edNotaCreditoRural, edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural,
  edNotaSeguro, edOutros, edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico,
  edWarrant
};
enum TTipoOcorrencia {
  // remittance
  toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
  toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
  toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
  toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
  toRemessaOutrasOcorrencias,
  // return
  toRetornoRegistroConfirmado, toRetornoRegistroRecusado, toRetornoComandoRecusado, toRetornoLiquidado,
  toRetornoLiquidadoEmCartorio, toRetornoLiquidadoParcialmente, toRetornoLiquidadoSaldoRestante,
  toRetornoLiquidadoSemRegistro, toRetornoLiquidadoPorConta, toRetornoBaixaSolicitada, toRetornoBaixado,
  toRetornoBaixadoPorDevolucao, toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto,
  toRetornoRecebimentoInstrucaoBaixar, toRetornoBaixaOuLiquidacaoEstornada, toRetornoTituloEmSer,
  toRetornoRecebimentoInstrucaoConcederAbatimento, toRetornoAbatimentoConcedido,
  toRetornoRecebimentoInstrucaoCancelarAbatimento, toRetornoAbatimentoCancelado,
  toRetornoRecebimentoInstrucaoConcederDesconto, toRetornoDescontoConcedido,
  toRetornoRecebimentoInstrucaoCancelarDesconto, toRetornoDescontoCancelado,
  toRetornoRecebimentoInstrucaoAlterarDados, toRetornoDadosAlterados,
  toRetornoRecebimentoInstrucaoAlterarVencimento, toRetornoVencimentoAlterado,
  toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa, toRetornoRecebimentoInstrucaoProtestar,
  toRetornoProtestado, toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
  toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
  toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
  toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
  toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio, toRetornoRecebimentoInstrucaoDispensarJuros,
  toRetornoJurosDispensados, toRetornoManutencaoTituloVencido,
  toRetornoRecebimentoInstrucaoAlterarTipoCobranca, toRetornoTipoCobrancaAlterado,
  toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto, toRetornoDebitoCustasAntecipadas,
  toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital, toRetornoProtestoOuSustacaoEstornado,
  toRetornoDebitoTarifas, toRetornoAcertoDepositaria, toRetornoOutrasOcorrencias
};

// ---------------------------------------------------------------------------------------------
// Slip model. Most parts are plain members that callers fill in place. The larger parts that most
// slips leave empty or share (a person's address and account, the beneficiary, the guarantor) are
// held apart in a TztParte and reached through accessors of the same name: the const accessor reads
// (a part never written reads as its empty default, held once), the other gives the owner a copy of
// its own first, so that writing one title never changes another.

template <class T>
class TztParte {
 public:
  const T& Ler() const { return p_ ? *p_ : Padrao(); }
  T& Escrever() {
    if (!p_)
      p_ = std::make_shared<T>();
    else if (p_.use_count() > 1)
      p_ = std::make_shared<T>(*p_);
    return *p_;
  }
  // Takes the other's part as it stands; the two go apart when either is written.
  void Compartilhar(const TztParte& outra) { p_ = outra.p_; }
  // The part's Assign from the other's, skipped when neither was ever written.
  void Atribuir(const TztParte& outra) {
    if (p_ || outra.p_) Escrever().Assign(outra.Ler());
  }

 private:
  static const T& Padrao() {
    static const T padrao;
    return padrao;
  }
  std::shared_ptr<T> p_;
};

class TztEndereco {
 public:
  QString Rua, Numero, Complemento, Bairro, Cidade;
  QString EMail;
  // Fixed capacity: longer values are cut to 2 and 8 characters.
  const QString& Estado() const { return estado_; }
  void SetEstado(const QString& v) { estado_ = v.left(2); }
  const QString& CEP() const { return cep_; }
  void SetCEP(const QString& v) { cep_ = v.left(8); }

  void Assign(const TztEndereco& origem);

 private:
  QString estado_, cep_;
};

class TztBanco {
 public:
  const QString& Codigo() const { return codigo_; }
  // Writer of Codigo: three digits right-aligned with zeros; "000" (an empty value too) empties it.
  void AtribuiCodigo(const QString& valor);
  // Check digit of the code (modulus 11, weights 2 to 9); empty without a code.
  QString Digito() const;
  // The bank's name from its rule class; fails when the bank has no rule class.
  QString Nome() const;

  void Assign(const TztBanco& origem);

 private:
  QString codigo_;
};

class TztContaBancaria {
 public:
  TztBanco Banco;
  QString CodigoAgencia, DigitoAgencia, PostoAgencia;
  QString NumeroConta, DigitoConta;
  QString BancoCorrespondente;
  QString CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
  QString NumeroContaCorrespondente, DigitoContaCorrespondente;
  QString CIP;
  QString NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
  int ImprimirDigitoBoleto = 0;    // 1: our number printed with "-" and its digit
  int NossoNumeroRegraPadrao = 0;  // 1: bank 237 prints our number in its standard form
  QString BoletoResponsabilidade;

  // Copies the bank and the account data; not the correspondent bank's members, CIP,
  // BoletoResponsabilidade, ImprimirDigitoBoleto or NossoNumeroRegraPadrao.
  void Assign(const TztContaBancaria& origem);
};

class TztPessoa {
 public:
  virtual ~TztPessoa() = default;
  TTipoInscricao TipoInscricao = tiPessoaFisica;
  QString NumeroCPFCGC;
  QString Nome;
  QString EnderecoCedente;
  QString RazaoSocial;
  const TztEndereco& Endereco() const { return endereco_.Ler(); }
  TztEndereco& Endereco() { return endereco_.Escrever(); }
  const TztContaBancaria& ContaBancaria() const { return conta_.Ler(); }
  TztContaBancaria& ContaBancaria() { return conta_.Escrever(); }

  void Assign(const TztPessoa& origem);

 private:
  TztParte<TztEndereco> endereco_;
  TztParte<TztContaBancaria> conta_;
};

class TztCedente : public TztPessoa {
 public:
  QString CodigoConvenio;
  QString IdentificacaoEmpresa;
  QString CodigoEmpresaBanco;
  QString CodigoCedente, DigitoCodigoCedente;
  QString LinhaDigitavelRecibPagador;
  bool Cedente7posicoes = false;

  // TztPessoa's copy plus the agreement, beneficiary code and digit, receipt text and 7-position flag.
  void Assign(const TztCedente& origem);
};

// ---------------------------------------------------------------------------------------------
// Bar code: 44 digits; the typed line and the Interleaved 2 of 5 picture are derived from it.

class TztCobCodBar {
 public:
  QString Codigo;
  // 47 digits in five fields: "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE".
  // Empty when Codigo is not 44 decimal digits.
  QString LinhaDigitavel() const { return MontaLinhaDigitavel(); }
  // A new picture on each call: 50 pixels high, narrow elements 1 pixel and wide ones 3 pixels wide.
  QImage Imagem() const;

 private:
  QString MontaLinhaDigitavel() const;
};

// ---------------------------------------------------------------------------------------------
// One bank slip.

class TztTitulo {
 public:
  TztTitulo() = default;
  virtual ~TztTitulo() = default;
  TztTitulo(const TztTitulo&) = delete;
  TztTitulo& operator=(const TztTitulo&) = delete;
  // A file's titles are many: they are kept in blocks of their own (memoria_titulos.h). A class
  // derived with members of its own is of another size and takes the usual memory.
  static void* operator new(std::size_t tamanho);
  static void operator delete(void* p, std::size_t tamanho) noexcept;

  QString Name;
  int Tag = 0;

  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  QString OcorrenciaOriginal;
  QString MotivoRejeicaoComando;
  QString LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
  const TztCedente& Cedente() const { return cedente_.Ler(); }
  TztCedente& Cedente() { return cedente_.Escrever(); }
  TztPessoa Sacado;
  const TztPessoa& SacadoAvalista() const { return avalista_.Ler(); }
  TztPessoa& SacadoAvalista() { return avalista_.Escrever(); }
  QString SeuNumero;
  QString NossoNumero;
  QString NumeroDocumento;
  QString Carteira;
  TAceiteDocumento AceiteDocumento = adNao;
  TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
  TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  rtl::TDateTime DataProcessamento = 0, DataDocumento = 0, DataVencimento = 0, DataOcorrencia = 0,
                 DataCredito = 0, DataAbatimento = 0, DataDesconto = 0, DataMoraJuros = 0,
                 DataProtesto = 0, DataBaixa = 0;
  double ValorDocumento = 0, ValorDespesaCobranca = 0, ValorAbatimento = 0, ValorDesconto = 0,
         ValorMoraJuros = 0, ValorIOF = 0, ValorOutrasDespesas = 0, ValorOutrosCreditos = 0;
  rtl::TStringList Instrucoes;
  TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
  double DescontoAbatimento = 0;
  double ValorCobrado = 0;
  QString Parcela;
  int TipoIdentificadorBoleto = 4;
  int CobrancaRegistrada = 1;  // 1 registered collection, 0 without registration
  QString DataJuliana;         // Julian due date for bank 399, supplied by the caller
  QString ChaveASBACE;         // rewritten by every bar-code build: the free field for bank 021
  int GeraObsevacaoPadraoVariaveis = 0;

  // Writing the instruction lines copies them into the title's own list.
  void SetInstrucoes(const rtl::TStringList& linhas) { Instrucoes.Assign(linhas); }

  // Every stored property except DataJuliana and ChaveASBACE.
  void Assign(const TztTitulo& origem);
  // The title takes the other's beneficiary as it stands (the titles of one return file all have the
  // file's): held once until either title writes it.
  void CompartilharCedente(const TztTitulo& origem) { cedente_.Compartilhar(origem.cedente_); }

  // A new bar code on every call, built by the rules of the account's bank; the caller owns it.
  std::unique_ptr<TztCobCodBar> CodigoBarra() { return MontaCodigoBarra(); }
  std::unique_ptr<TztCobCodBar> MontaCodigoBarra();
  // Check digit of our number by the bank's rules.
  QString CalcularDigitoNossoNumero() const;
  QString DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }

  // The five printed boxes of the slip form: the engine's defaults, then the bank's FormatarBoleto
  // when its rule class has one (a bank without one prints the defaults).
  void TextosBoleto(QString& agenciaCodigoCedente, QString& nossoNumero, QString& carteira,
                    QString& especieDocumento, QString& usoBanco) const;

  // Sum of three numbers written in the run-time's number format.
  QString ModuloHsbc(const QString& a, const QString& b, const QString& c) const;

 private:
  TztParte<TztCedente> cedente_;
  TztParte<TztPessoa> avalista_;
};

}  // namespace bankslip
