// The slip field mapping and the observation text, on rows written by hand.
#include <gtest/gtest.h>

#include <functional>

#include "collection/boleto_mapeamento.h"
#include "tests/collection/qstring_print.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

using namespace collection;
using bankslip::TztTitulo;

namespace {

// A plain slip row of bank 237 that the cases change.
TLinhaBoleto LinhaBase() {
  // Keys left out here, such as CARTEIRA_IMPRESSAO, BANCO_CORRESPONDENTE, EMPRESA_LOCAL and
  // DATA_DESCONTO, matter as much as those present: several cases rest on their absence. Adding
  // one to this row changes the starting point of both tables and of the tests that map this row
  // directly.
  return TLinhaBoleto{
      {"SEQUENCIAL_TITULO_RECEBER", 1000}, {"CODIGO_BANCO", 237}, {"VALOR", 150.0}, {"COBRANCA_REGISTRADA", 1},
      {"TIPO_IDENTIFICADOR_BOLETO", 4}, {"CODIGO_CEDENTE", "4321"}, {"DIGITO_CEDENTE", "7"},
      {"CODIGO_EMPRESA_BANCO", "998877"}, {"CARTEIRA", "09"}, {"CIDADE", "SAO PAULO"},
      {"LOCAL_PAGAMENTO", "PAGUE EM QUALQUER AGENCIA"}, {"NUMERO_TITULO", "NF 12/1"}, {"NOME_CLIENTE", "MERCADO BOM PRECO LTDA"},
      {"TIPO_INSCRICAO", "J"}, {"CNPJ_CLIENTE", "44555666000120"}, {"ENDERECO", "RUA A, 10"}, {"CEP", "01310100"},
      {"BAIRRO", "CENTRO"}, {"UF", "SP"}, {"MULTA", 2}, {"MORA_DIARIA", 0.5}, {"VALOR_DESCONTO", 3.0},
      {"DESCONTO_ABATIMENTO", 10.0}, {"NOME_CEDENTE", "KOLVA MATRIZ"}, {"CONTA_CORRENTE_DEFAULT", "12345"},
      {"DIGITO_CONTA_CORRENTE_DEFAULT", "6"}};
}

// One table row: prepara changes the base row and context before the mapping, confere checks what
// came out. prepara may be nullptr when the base row is itself the case; confere must be set,
// because Roda calls it without a test and an empty std::function throws.
struct Caso {
  const char* nome;
  std::function<void(TLinhaBoleto&, TContextoMapeamento&)> prepara;
  std::function<void(const TztTitulo&, const TResultadoMapeamento&)> confere;
};

// Builds row, context and slip anew for the case, so the order of a table does not matter and no
// case sees the changes of another. The trace adds the case name to a failure, which would
// otherwise point at a lambda shared by no obvious test name.
void Roda(const Caso& c) {
  SCOPED_TRACE(c.nome);
  TLinhaBoleto linha = LinhaBase();
  TContextoMapeamento ctx;
  // Set before prepara runs, so that a case can still replace it. The legal-person payer case
  // expects this number back unchanged in NossoNumero.
  ctx.NumeroBoletoTitulo = QStringLiteral("00000012345");
  if (c.prepara) c.prepara(linha, ctx);
  TztTitulo boleto;
  // The mapping has two outputs: the slip to print, filled by reference, and the result with the
  // texts and flags to keep. An exception here leaves the whole table, so the cases after it do
  // not run.
  const TResultadoMapeamento r = MapeiaBoleto(boleto, linha, ctx);
  // A fatal ASSERT inside confere returns from that lambda alone; the loop in the test then goes
  // on with the next case.
  c.confere(boleto, r);
}

// Copies the printed instruction lines into a list, so that one comparison checks their number,
// order and text together.
QStringList Linhas(const TztTitulo& b) {
  QStringList l;
  for (int i = 0; i < b.Instrucoes.Count(); ++i) l << b.Instrucoes[i];
  return l;
}

}  // namespace

// These cases fix which wallet, bank rules, assignor code and agreement number a row gets. Each
// case defines just the fields its rule depends on and takes the rest from the base row, for
// example wallet 09 and assignor 4321-7.
TEST(MapeamentoBoleto, RegrasPorBancoCarteiraECedente) {
  const Caso casos[] = {
      {"741 sem carteira de impressão: regras do 237 e carteira 19",
       [](TLinhaBoleto& l, TContextoMapeamento&) { l.Define("CODIGO_BANCO", 741); },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         // The row still says 741, but the slip must carry 237, and as text. Wallet 19 also
         // replaces the 09 of the base row.
         EXPECT_EQ(b.Cedente().ContaBancaria().Banco.Codigo(), "237");
         EXPECT_EQ(b.Carteira, "19");
       }},
      {"107 também pelo 237", [](TLinhaBoleto& l, TContextoMapeamento&) { l.Define("CODIGO_BANCO", 107); },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Cedente().ContaBancaria().Banco.Codigo(), "237"); }},
      {"399 sem registro: CNR e endereço do cedente",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 399);
         // Overrides the 1 of the base row. This is what leads to CNR; with the same bank and the
         // base value the next case gets CSB.
         l.Define("COBRANCA_REGISTRADA", 0);
         l.Define("ENDERECO_CEDENTE", "AV PAULISTA, 1000 CENTRO");
         l.Define("COMPLEMENTO_CEDENTE", "01310100 SAO PAULO SP");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Carteira, "CNR");
         EXPECT_EQ(b.Cedente().Endereco().Rua, "AV PAULISTA, 1000 CENTRO");
         EXPECT_EQ(b.Cedente().Endereco().Complemento, "01310100 SAO PAULO SP");
       }},
      {"399 registrado sem carteira: CSB",
       [](TLinhaBoleto& l, TContextoMapeamento&) { l.Define("CODIGO_BANCO", 399); },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Carteira, "CSB");
         // The row has no ENDERECO_CEDENTE, so the street stays empty. The ENDERECO of the base
         // row, RUA A, 10, belongs to the payer and must not appear here.
         EXPECT_EQ(b.Cedente().Endereco().Rua, "");
       }},
      {"399 com carteira e tipo de cobrança 0: CSB",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         // TIPO_COBRANCA_CARTEIRA is not defined, so this case also shows that a missing type
         // counts as 0. With the type set to 1, the next case keeps the printed wallet 00.
         l.Define("CODIGO_BANCO", 399);
         l.Define("CARTEIRA_IMPRESSAO", "00");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Carteira, "CSB"); }},
      {"399 com carteira e tipo de cobrança 1: a carteira impressa",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 399);
         l.Define("CARTEIRA_IMPRESSAO", "00");
         l.Define("TIPO_COBRANCA_CARTEIRA", 1);
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Carteira, "00"); }},
      {"453: CS-46 e contrato da identificação da empresa",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 453);
         // The contract is read by position from these 14 characters: the first four are skipped,
         // 5 and 6 give the type AB, 7 to 13 the number 1234567, and the last one the digit X.
         l.Define("IDENTIFICACAO_EMPRESA_COBRANCA", "0000AB1234567X");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Carteira, "CS-46");
         EXPECT_EQ(b.Cedente().ContaBancaria().TipoContrato, "AB");
         EXPECT_EQ(b.Cedente().ContaBancaria().NumeroContrato, "1234567");
         EXPECT_EQ(b.Cedente().ContaBancaria().DigitoContrato, "X");
       }},
      {"422 no método H: carteira 02",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         l.Define("CODIGO_BANCO", 422);
         c.MetodoFaturamento = "METODO_H";
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Carteira, "02"); }},
      {"carteira impressa comum vence a carteira da espécie",
       [](TLinhaBoleto& l, TContextoMapeamento&) { l.Define("CARTEIRA_IMPRESSAO", "RG"); },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Carteira, "RG"); }},
      {"33 com cedente de 7 posições",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 33);
         // Seven characters on bank 33 go through without padding, whereas the eight of the next
         // case are filled up to nine: 12345678 becomes 012345678.
         l.Define("CODIGO_CEDENTE", "1234567");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Cedente().CodigoCedente, "1234567");
         // Comes from CODIGO_EMPRESA_BANCO of the base row. Banks 707 and 246 take the agreement
         // from other fields, as their cases below show.
         EXPECT_EQ(b.Cedente().CodigoConvenio, "998877");
       }},
      {"33 com cedente de 8 posições",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 33);
         l.Define("CODIGO_CEDENTE", "12345678");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Cedente().CodigoCedente, "012345678"); }},
      {"outros bancos: nove dígitos", nullptr,
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         // The code 4321 is filled with five zeros on the left to reach nine places. Its check
         // digit is kept apart and does not count towards the nine.
         EXPECT_EQ(b.Cedente().CodigoCedente, "000004321");
         EXPECT_EQ(b.Cedente().DigitoCodigoCedente, "7");
         EXPECT_FALSE(b.Cedente().Cedente7posicoes);
       }},
      {"707: cedente e operação Daycoval",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 707);
         // The three Daycoval fields take the place of values that are still in the row: 4321,
         // digit 7 and agreement 998877. The padding to nine places applies to the replacement as
         // well, so 55 becomes 000000055.
         l.Define("CODIGO_CEDENTE_DAYCOVAL", "55");
         l.Define("DIGITO_CEDENTE_DAYCOVAL", "3");
         l.Define("OPERACAO_DAYCOVAL", "OP1");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Cedente().CodigoCedente, "000000055");
         EXPECT_EQ(b.Cedente().DigitoCodigoCedente, "3");
         EXPECT_EQ(b.Cedente().CodigoConvenio, "OP1");
       }},
      {"104 com cedente de 7 posições",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 104);
         // The length of the code matters here: the seven characters turn the flag on, while the
         // four-character code on bank 237 above leaves it off.
         l.Define("CODIGO_CEDENTE", "1234567");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_TRUE(b.Cedente().Cedente7posicoes); }},
      {"246: convênio de pagamento",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 246);
         // Wins over the 998877 that CODIGO_EMPRESA_BANCO still holds in the base row.
         l.Define("CODIGO_CONVENIO_PAGAMENTO", "CV9");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Cedente().CodigoConvenio, "CV9"); }},
      {"604: nome do beneficiário",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 604);
         // NOME_CEDENTE is still KOLVA MATRIZ in the row, so this checks precedence and not a
         // fallback for an empty name.
         l.Define("NOME_BENEFICIARIO", "FUNDO X");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Cedente().Nome, "FUNDO X"); }},
      {"nome do cedente vazio: o da empresa",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         // An empty Variant overwrites the base value with null, which is how a case takes a field
         // away. The name must then come from CEDENTE in the company data of the context.
         l.Define("NOME_CEDENTE", rtl::Variant());
         c.DadosCedente = TLinhaBoleto{{"CEDENTE", "KOLVA COMERCIO"}};
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.Cedente().Nome, "KOLVA COMERCIO"); }},
      {"341 sem local de pagamento",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("CODIGO_BANCO", 341);
         // With the place of payment missing, bank 341 has a sentence of its own; the next case,
         // on bank 237, falls back to CIDADE.
         l.Define("LOCAL_PAGAMENTO", rtl::Variant());
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.LocalPagamento, "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ"); }},
      {"sem local de pagamento: a cidade",
       [](TLinhaBoleto& l, TContextoMapeamento&) { l.Define("LOCAL_PAGAMENTO", rtl::Variant()); },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.LocalPagamento, "SAO PAULO"); }},
      {"correspondente 320: razão social e endereço da empresa",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         l.Define("BANCO_CORRESPONDENTE", "320");
         // The values are deliberately untidy. The CGC loses its punctuation and its 14 digits get
         // a leading zero to make 15; the postal code loses its ninth character and the state its
         // third.
         c.DadosCedente = TLinhaBoleto{{"CEDENTE", "KOLVA"}, {"CGC", "12.345.678/0001-90"}, {"ENDERECO", "RUA B"},
                                       {"CEP", "80010000X"}, {"BAIRRO", "B1"}, {"CIDADE", "CURITIBA"}, {"UF", "PRX"}};
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Cedente().RazaoSocial, "KOLVA");
         EXPECT_EQ(b.Cedente().NumeroCPFCGC, "012345678000190");
         EXPECT_EQ(b.Cedente().Endereco().CEP(), "80010000");
         EXPECT_EQ(b.Cedente().Endereco().Estado(), "PR");
         EXPECT_EQ(b.Cedente().ContaBancaria().BancoCorrespondente, "320");
       }},
  };
  for (const Caso& c : casos) Roda(c);
}

// The assignor code is needed as a number, so the letter in 12A4 raises a conversion error that
// must reach the caller. The observation variables behave the other way: there a step that fails
// is skipped and the text goes on.
TEST(MapeamentoBoleto, CedenteQueNaoENumeroFalha) {
  TLinhaBoleto linha = LinhaBase();
  linha.Define("CODIGO_CEDENTE", "12A4");
  TztTitulo b;
  EXPECT_THROW(MapeiaBoleto(b, linha, TContextoMapeamento{}), rtl::EConvertError);
}

// These cases cover the amounts, the discount and interest fields, and the instruction lines,
// which depend on the billing method, the bank and the observation. Where both are checked, b
// holds what is printed and r what is stored.
TEST(MapeamentoBoleto, ValoresDescontoJurosEInstrucoes) {
  const Caso casos[] = {
      {"método B, empresa local, 300,00: 20 dias",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         c.MetodoFaturamento = "METODO_B";
         l.Define("EMPRESA_LOCAL", 1);
         // Exactly 300.00 still belongs to the longer term of 20 days; one cent more, in the next
         // case, gives 05 days.
         l.Define("VALOR", 300.0);
         l.Define("CODIGO_CLIENTE_REPRESENTANTE", "10/1");
         l.Define("NOTA_SAIDA", 4711);
         c.DadosCedente = TLinhaBoleto{{"CGC", "12345678000190"}};
       },
       [](const TztTitulo& b, const TResultadoMapeamento& r) {
         // Blank lines are two spaces, not empty strings, and they hold the positions of the
         // others. The client code and the invoice number from the row are joined in the eighth
         // line.
         EXPECT_EQ(Linhas(b), (QStringList{"  ", "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO", "  ",
                                           "C.N.P.J./CEDENTE - 12345678000190", "  ", "  ", "  ", "(10/1) (NF: 4711)"}));
         // Without an observation the stored lines are the printed ones.
         EXPECT_EQ(r.InstrucoesGravadas[1], "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO");
         // Eight is also the fixed number of slots that InstrucoesGravadas returns, so these
         // printed lines fit without loss.
         EXPECT_EQ(r.InstrucoesGravadas.size(), 8);
       }},
      {"método B, empresa local, 300,01: 05 dias",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         c.MetodoFaturamento = "METODO_B";
         l.Define("EMPRESA_LOCAL", 1);
         l.Define("VALOR", 300.01);
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         // Fatal on purpose: the next check reads index 1, which must not happen if fewer than two
         // lines were produced.
         ASSERT_GE(b.Instrucoes.Count(), 2);
         EXPECT_EQ(b.Instrucoes[1], "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO");
       }},
      {"método E sem observação, banco 341",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         c.MetodoFaturamento = "METODO_E";
         l.Define("CODIGO_BANCO", 341);
         // Under METODO_E on this bank the date and VALOR_DESCONTO 3.0 are expected in the
         // abatement fields, with ValorDesconto left at 0. Without a billing method, a later case
         // expects the same kind of input in the discount fields.
         l.Define("DATA_DESCONTO", rtl::Variant::fromDateTime(rtl::EncodeDate(2027, 1, 10)));
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         // The base row has no ESPECIE_BOLETO, so the invoice kind comes from the billing method.
         // On bank 1, the next case gets the same kind but no instruction lines.
         EXPECT_EQ(b.EspecieDocumento, bankslip::edFatura);
         EXPECT_EQ(Linhas(b), (QStringList{"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
                                           "Sujeito a protesto apos 03 dias do vencimento"}));
         EXPECT_DOUBLE_EQ(b.ValorAbatimento, 3.0);
         EXPECT_DOUBLE_EQ(b.DataAbatimento, rtl::EncodeDate(2027, 1, 10));
         EXPECT_DOUBLE_EQ(b.ValorDesconto, 0.0);
       }},
      {"método E no banco 1: fatura sem linhas",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         c.MetodoFaturamento = "METODO_E";
         l.Define("CODIGO_BANCO", 1);
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.EspecieDocumento, bankslip::edFatura);
         EXPECT_EQ(b.Instrucoes.Count(), 0);
       }},
      {"método E com observação: só a observação",
       [](TLinhaBoleto&, TContextoMapeamento& c) {
         c.MetodoFaturamento = "METODO_E";
         c.Observacao.Observacao = "Obrigado.";
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(Linhas(b), (QStringList{"  ", "Obrigado."})); }},
      {"método H no banco 107",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         c.MetodoFaturamento = "METODO_H";
         l.Define("CODIGO_BANCO", 107);
         l.Define("VALOR", 1000.0);
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(Linhas(b), (QStringList{"Após o vencimento cobrar R$2.000,00 diários, referentes a mora.",
                                           "Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."}));
       }},
      {"outro método: desconto na data de desconto; mora diária como valor",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         // No billing method is set, so the discount stays a discount and takes this date. No
         // CalculoMora is set either, so MORA_DIARIA 0.5 is used as an amount as it stands.
         l.Define("DATA_DESCONTO", rtl::Variant::fromDateTime(rtl::EncodeDate(2027, 2, 1)));
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_DOUBLE_EQ(b.ValorDesconto, 3.0);
         EXPECT_DOUBLE_EQ(b.DataDesconto, rtl::EncodeDate(2027, 2, 1));
         EXPECT_DOUBLE_EQ(b.ValorMoraJuros, 0.5);
         EXPECT_DOUBLE_EQ(b.ValorDocumento, 150.0);
       }},
      {"mora pelo método C: valor × mora / 100",
       [](TLinhaBoleto& l, TContextoMapeamento& c) {
         c.CalculoMora = "METODO_C";
         // The fifth decimal of the product is 0, so rounding and cutting to four places give the
         // same 0.4074 for these inputs.
         l.Define("VALOR", 1234.56);
         l.Define("MORA_DIARIA", 0.033);
       },
       // 1234.56 × 0.033 / 100 = 0.40740480, kept to four places.
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_DOUBLE_EQ(b.ValorMoraJuros, 0.4074); }},
      {"valor atualizado: sem desconto, sem juros, duas linhas finais",
       [](TLinhaBoleto&, TContextoMapeamento& c) { c.OpcaoValor = 2; },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         // The row still holds a discount of 3.0 and daily interest of 0.5. With OpcaoValor 2 the
         // printed text says that the amount already includes such items, so passing them on as
         // well would count them twice.
         EXPECT_DOUBLE_EQ(b.ValorDesconto, 0.0);
         EXPECT_DOUBLE_EQ(b.ValorMoraJuros, 0.0);
         EXPECT_EQ(Linhas(b),
                   (QStringList{"ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.",
                                "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."}));
       }},
      {"pagador jurídico, documento e espécie DM",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         // The punctuation is removed and the 14 digits get one leading zero, giving 15. For a
         // natural person, in the next case, the document is kept exactly as read.
         l.Define("CNPJ_CLIENTE", "44.555.666/0001-20");
         // The spaces around DM must not keep it from being recognised.
         l.Define("ESPECIE_BOLETO", " DM ");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Sacado.TipoInscricao, bankslip::tiPessoaJuridica);
         EXPECT_EQ(b.Sacado.NumeroCPFCGC, "044555666000120");
         EXPECT_EQ(b.EspecieDocumento, bankslip::edDuplicataMercantil);
         // The base row has NF 12/1; the slash is replaced by a hyphen on the slip.
         EXPECT_EQ(b.NumeroDocumento, "NF 12-1");
         EXPECT_EQ(b.NossoNumero, "00000012345");
       }},
      {"pagador físico: documento como lido",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("TIPO_INSCRICAO", "F");
         l.Define("CNPJ_CLIENTE", "123.456.789-09");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.Sacado.TipoInscricao, bankslip::tiPessoaFisica);
         EXPECT_EQ(b.Sacado.NumeroCPFCGC, "123.456.789-09");
       }},
      {"avalista com CPF: 14 dígitos",
       [](TLinhaBoleto& l, TContextoMapeamento&) {
         l.Define("IMPRIME_SACADOR_AVALISTA", 1);
         l.Define("SACADOR_AVALISTA", "FACTORING Y");
         // The 11 digits of this CPF are filled with three zeros to 14 places. A guarantor without
         // digits gets 15 zeros instead, and a slip without guarantor an empty text.
         l.Define("SACADOR_AVALISTA_CNPJ", "123.456.789-09");
       },
       [](const TztTitulo& b, const TResultadoMapeamento&) {
         EXPECT_EQ(b.SacadoAvalista().Nome, "FACTORING Y");
         EXPECT_EQ(b.SacadoAvalista().NumeroCPFCGC, "00012345678909");
       }},
      {"avalista sem dígitos: 15 zeros",
       [](TLinhaBoleto& l, TContextoMapeamento&) { l.Define("BANCO_CORRESPONDENTE", "1"); },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.SacadoAvalista().NumeroCPFCGC, "000000000000000"); }},
      {"sem avalista", nullptr,
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.SacadoAvalista().NumeroCPFCGC, ""); }},
      {"desconto de abatimento pelos parâmetros",
       [](TLinhaBoleto&, TContextoMapeamento& c) { c.Parametros = TLinhaBoleto{{"DESCONTO_ABATIMENTO_BOLETO", 1}}; },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_DOUBLE_EQ(b.DescontoAbatimento, 10.0); }},
      {"observação com o abatimento: abatimento 0 e o valor no texto",
       [](TLinhaBoleto&, TContextoMapeamento& c) {
         // The same parameter gives an abatement of 10.0 in the case above. Here the observation
         // already states it through its placeholder, so the slip field must be 0, or the
         // abatement would appear twice.
         c.Parametros = TLinhaBoleto{{"DESCONTO_ABATIMENTO_BOLETO", 1}};
         c.Observacao.Observacao = "Abater <valor abatimento>.";
       },
       [](const TztTitulo& b, const TResultadoMapeamento& r) {
         EXPECT_DOUBLE_EQ(b.DescontoAbatimento, 0.0);
         EXPECT_EQ(r.InstrucoesGravadas[0], "Abater 10,00.");
         // The result returns the observation with its placeholder unreplaced, while the stored
         // instructions carry the replaced text with 10,00.
         EXPECT_EQ(r.ObservacaoBoleto, "Abater <valor abatimento>.");
       }},
      {"comprovante de entrega pelos parâmetros financeiros",
       [](TLinhaBoleto&, TContextoMapeamento& c) { c.ParametrosFinanceiro = TLinhaBoleto{{"IMPRIME_COMPROVANTE_ENTREGA", 1}}; },
       [](const TztTitulo& b, const TResultadoMapeamento&) { EXPECT_EQ(b.ImprimeComprovanteEntrega, bankslip::aSim); }},
      {"dados da agência juntos com |",
       [](TLinhaBoleto&, TContextoMapeamento& c) {
         c.Agencia = TLinhaBoleto{{"CODIGO_AGENCIA_DEFAULT", "1234"}, {"DIGITO_AGENCIA_DEFAULT", "5"},
                                  {"CODIGO_AGENCIA_CORRESPONDENTE", "99"}, {"NUMERO_CONTA_CORRESPONDENTE", "777"},
                                  {"POSTO_AGENCIA", "12"}};
       },
       [](const TztTitulo& b, const TResultadoMapeamento& r) {
         // Six values joined by five separators: a missing field leaves its slot empty instead of
         // closing the gap, here the fourth and the sixth. The homologation key places these six
         // values at fixed positions, so a lost separator would shift what follows. The post is
         // returned apart.
         EXPECT_EQ(r.DadosAgenciaBoleto, "1234|5|99||777|");
         EXPECT_EQ(r.PostoAgencia, "12");
         EXPECT_EQ(b.Cedente().ContaBancaria().CodigoAgencia, "1234");
       }},
  };
  for (const Caso& c : casos) Roda(c);
}

// One window issues many slips: what one title's observation said must not speak for the next.
TEST(MapeamentoBoleto, ObservacaoDeUmTituloNaoPassaAoSeguinte) {
  TContextoMapeamento primeiro;
  primeiro.MetodoFaturamento = "METODO_E";
  primeiro.Observacao.Observacao = "Protesto: <dias protesto>.";
  // Both titles use this same row, so a difference between the two results can come only from
  // their contexts.
  TLinhaBoleto linha = LinhaBase();
  linha.Define("CODIGO_BANCO", 341);
  TztTitulo b1;
  // The row has no DIAS_PROTESTO, yet the flag is 1: it records that the observation mentions the
  // protest term, not that a number was found.
  EXPECT_EQ(MapeiaBoleto(b1, linha, primeiro).Sinais.ObservacaoDiasProtesto, 1);

  TContextoMapeamento segundo;
  segundo.MetodoFaturamento = "METODO_E";
  TztTitulo b2;
  const TResultadoMapeamento r = MapeiaBoleto(b2, linha, segundo);
  // The signals start from zero in the second call. A 1 left over from the first title would claim
  // that this one had already mentioned the protest term in its observation.
  EXPECT_EQ(r.Sinais.ObservacaoDiasProtesto, 0);
  // Having no observation, the second title must get the standard protest line of METODO_E on bank
  // 341.
  EXPECT_TRUE(Linhas(b2).contains("Sujeito a protesto apos 03 dias do vencimento"));
  EXPECT_EQ(r.ObservacaoBoleto, "");
}

TEST(InstrucoesGravadas, FrasesDaObservacao) {
  // Stands for a slip with no printed lines, so whatever the first checks find must come from the
  // observation.
  rtl::TStringList nada;
  // Text after the last full stop is not stored.
  QStringList l = InstrucoesGravadas("Pagavel em qualquer banco. Apos o vencimento cobrar juros", nada);
  // The list has eight entries whatever the text holds; unused ones are empty strings, so a caller
  // can address each slot by its index.
  EXPECT_EQ(l, (QStringList{"Pagavel em qualquer banco.", "", "", "", "", "", "", ""}));
  // Line breaks are removed before the text is cut; each sentence trimmed and cut to 70.
  const QString longa = QString(80, QLatin1Char('x')) + ".";
  l = InstrucoesGravadas("Linha\r\num. Dois.\n" + longa, nada);
  // No space takes the place of the removed break, so the two halves of the word join.
  EXPECT_EQ(l[0], "Linhaum.");
  EXPECT_EQ(l[1], "Dois.");
  // The sentence has 81 characters with its full stop, so the cut to 70 drops the stop as well.
  EXPECT_EQ(l[2], QString(70, QLatin1Char('x')));
  // Nine sentences keep eight.
  l = InstrucoesGravadas("1.2.3.4.5.6.7.8.9.", nada);
  EXPECT_EQ(l, (QStringList{"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8."}));
  // A blank observation takes the printed lines.
  rtl::TStringList impressas;
  // Printed lines are also cut to 70, but they are taken line by line: the second one has no full
  // stop and is stored all the same, unlike the unfinished sentence of an observation.
  impressas.Add(QString(75, QLatin1Char('y')));
  impressas.Add("segunda");
  l = InstrucoesGravadas("   ", impressas);
  EXPECT_EQ(l, (QStringList{QString(70, QLatin1Char('y')), "segunda", "", "", "", "", "", ""}));
}

TEST(ObservacaoBoleto, Variaveis) {
  // Filled by position: invoice, order, client and agent, as the first case of the table shows.
  const TDadosTituloObservacao dados{"4711", "P-99", "10", "3"};
  // The two dates arrive in different forms, one as a date value and one as text, and both must
  // print as dd/mm/yyyy. Integers are mixed in too: 25 prints as 25,00 in a value field, while the
  // protest term 5 stays 5.
  const TLinhaBoleto linha{{"DESCONTO_ABATIMENTO", 1234.5}, {"VALOR_MULTA", 12.3}, {"DIAS_PROTESTO", 5},
                           {"MULTA", 2}, {"MORA_DIARIA", 1.5}, {"PERCENTUAL_MORA_DIARIA", 0.033},
                           {"VALOR_DESCONTO", 25}, {"DESCONTO", 5},
                           {"DATA_DESCONTO", rtl::Variant::fromDateTime(rtl::EncodeDate(2027, 3, 4))},
                           {"DATA_PROTESTO", "15/01/2027"}};
  struct {
    const char* texto;
    // padrao chooses between the bare value and a standard sentence. opcao shows its effect on the
    // abatement with padrao 1: option 0 writes the sentence, while 1 and 2 remove the placeholder
    // and leave AB. With padrao 0 and option 1 the text is A1.234,50B.
    int padrao, opcao;
    const char* esperado;
    int abatimento, protesto;
  } casos[] = {
      {"NF <numero nota> pedido <numero pedido> cli <codigo cliente> ag <codigo agente>", 0, 0, "NF 4711 pedido P-99 cli 10 ag 3", 0, 0},
      {"A<valor abatimento>B", 1, 1, "AB", 1, 0},
      {"A<valor abatimento>B", 1, 2, "AB", 1, 0},
      {"A<valor abatimento>B", 1, 0, "A Conceder Abatimento de R$1.234,50 sobre o Valor do TítuloB", 1, 0},
      {"A<valor abatimento>B", 0, 1, "A1.234,50B", 1, 0},
      {"<valor_multa> e <valor multa>", 0, 0, "12,30 e 12,30", 0, 0},
      {"<dias protesto>", 1, 0, "Sujeito a Protesto após 5 dias do Vencimento", 0, 1},
      {"<dias protesto>", 0, 0, "5", 0, 1},
      {"<multa>|<percentual multa>|<valor mora diaria>|<percentual mora diaria>", 0, 0, "2,00|2,00|1,50|0,03", 0, 0},
      {"<valor desconto>|<percentual desconto>|<data desconto>|<data protesto>", 0, 0, "25,00|5,00|04/03/2027|15/01/2027", 0, 0},
      {"sem variáveis", 1, 0, "sem variáveis", 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    // The flags start at 7, a value no case expects, so the function must write both of them,
    // zeros included; flags it left alone would fail the checks below.
    TSinaisObservacao s{7, 7};
    EXPECT_EQ(SubstituiVariaveisObservacao(QString::fromUtf8(c.texto), linha, dados, c.padrao, c.opcao, s),
              QString::fromUtf8(c.esperado));
    // Expected as 1 even where the placeholder was replaced by nothing, because the flag follows
    // its presence in the text and not the printed result.
    EXPECT_EQ(s.ObservacaoValorAbatimento, c.abatimento);
    EXPECT_EQ(s.ObservacaoDiasProtesto, c.protesto);
  }
}

TEST(ObservacaoBoleto, PassoQueFalhaDeixaOTextoESegue) {
  TSinaisObservacao s;
  // Zero protest days with padrao 1 print nothing rather than a sentence about 0 days, and
  // DATA_DESCONTO, which is missing, also becomes empty. What remains is the unread placeholder,
  // the space and the bar.
  const TLinhaBoleto linha{{"DATA_PROTESTO", "xx/yy"}, {"DIAS_PROTESTO", 0}};
  // The protest date cannot be read: its placeholder stays; the other steps ran.
  EXPECT_EQ(SubstituiVariaveisObservacao("<data protesto> <dias protesto>|<data desconto>", linha, {}, 1, 0, s),
            "<data protesto> |");
}
