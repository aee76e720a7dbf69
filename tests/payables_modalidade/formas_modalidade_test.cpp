// The payment-form choosers: item -> code -> defaults and clearings, on plain states.
#include <gtest/gtest.h>

#include "payables/u_formas_modalidade.h"

namespace {

using rtl::Variant;
using Linha = std::map<QString, Variant>;
// Decodes the literals as UTF-8, so the accented item texts match the choosers' own.
QString Q(const char* s) { return QString::fromUtf8(s); }

// A row with something in every column the choosers clear.
Linha Cheia() {
  Linha l;
  // Starting from non-null columns is what gives the isNull checks their meaning: a null
  // afterwards must have been put there by the chooser.
  for (const char* c : {"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
                        "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                        "DIGITO_CONTA_FORNECEDOR", "BANCO_CREDITO", "CODIGO_FILIAL", "TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE",
                        "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO", "CODIGO_COMPENSACAO"})
    l[Q(c)] = Q("X");
  // A number rather than "X", and a bank other than the paying banks tested here, so a chooser
  // that replaces, keeps or clears the supplier's bank can be told apart.
  l[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 104;
  // A starting purpose that shows whether a default was written: Crédito Administrativo leaves
  // "07", Cartão Salário turns it into "30".
  l[QStringLiteral("FINALIDADE_DOC")] = Q("07");
  return l;
}

// Builds a state without window or database, finds the chooser by bank and layout, applies the
// item with the given text and returns the state for inspection. The row is taken by value, so a
// case can pass its own without affecting the next.
EstadoModalidade Escolhe(int banco, const char* leiaute, const char* texto, bool novo, Linha l = Cheia()) {
  EstadoModalidade e;
  e.banco = banco;
  e.leiaute = Q(leiaute);
  e.novo = novo;
  e.editando = true;
  e.linha = std::move(l);
  // Stands in for the supplier's record: CHAVE_PIX gives a key, and any other column asked for
  // gives "02".
  e.fornecedor = [](const QString& c) { return c == QLatin1String("CHAVE_PIX") ? Variant(Q("FIN@ACOS.COM.BR")) : Variant(Q("02")); };
  // The source of the 341 expected for Santander's transfers to other banks, where it replaces the
  // row's 104; nomeBanco then supplies the ITAU UNIBANCO expected in BANCO_CREDITO.
  e.bancoPadraoFornecedor = [] { return Variant(341); };
  e.nomeBanco = [](const Variant&) { return Q("ITAU UNIBANCO"); };
  const regras::Escolhedor* c = regras::EscolhedorDoBanco(banco, e.leiaute);
  // An ASSERT macro cannot be used in a function that returns a value, so a missing chooser is
  // recorded here and the next line avoids dereferencing it.
  EXPECT_NE(c, nullptr) << banco;
  if (c) regras::EscolheForma(e, *c, Q(texto));
  return e;
}

// Runs each item on a fresh full row and checks the form code, the stored description, the columns
// that must be null and those that must hold a value. Columns named in neither list are not
// checked, so a new rule needs its columns added to the case.
TEST(FormasModalidade, ItemGivesCodeDefaultsAndClearedColumns) {
  struct Caso {
    int banco;
    const char* leiaute;
    const char* texto;
    // Whether the row is being inserted or changed; some defaults may depend on it, so keep the
    // flag as it is when copying a case.
    bool novo;
    // Text, because the codes have leading zeros and differ in length: "01" for Banco do Brasil,
    // "073" for Citibank.
    const char* codigo;
    std::vector<const char*> limpas;                               // null afterwards
    std::vector<std::pair<const char*, const char*>> valores;     // afterwards ("" the empty text)
  };
  const std::vector<Caso> casos = {
      {1, "", "Crédito em Conta Corrente", true, "01", {"CODIGO_PARAMETRO_PAG_INSS", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE"},
       {{"CODIGO_BANCO_FORNECEDOR", "1"}, {"FINALIDADE_DOC", "20"}}},
      {1, "", "Crédito Administrativo", false, "02", {}, {{"CONTA_CORRENTE_FORNECEDOR", ""}, {"FINALIDADE_DOC", "07"}}},
      {1, "", "Cartão Salário", false, "04", {}, {{"FINALIDADE_DOC", "30"}}},
      {1, "", "OP à disposição", true, "10", {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CONTA_CORRENTE_FORNECEDOR"}, {}},
      {1, "", "Tributo - DARF Simples", true, "18", {},
       {{"FINALIDADE_DOC", "98"}, {"CODIGO_RECEITA_TRIBUTO", "6106"}, {"VALOR_RECEITA_BRUTA_ACUMULADA", "0"}}},
      {356, "", "Recibo (OP à Disposição)", true, "10", {"TIPO_CONTRIBUINTE"},
       {{"CODIGO_BANCO_FORNECEDOR", "356"}, {"CONTA_CORRENTE_FORNECEDOR", ""}}},
      {356, "", "Tributo - DPVAT SP", false, "27", {}, {{"FINALIDADE_DOC", "22"}, {"NUMERO_PARCELA_NOTIFICACAO", "5"},
                                                         {"RAZAO_SOCIAL_FAVORECIDO", ""}, {"TIPO_PESSOA_FAVORECIDO", ""}}},
      {356, "", "TED - Outra Titularidade", false, "41", {"TIPO_CONTRIBUINTE"}, {{"RAZAO_SOCIAL_FAVORECIDO", "X"}}},
      {409, "", "Ordem Pagamento/Cheque Administrativo", true, "04", {"ID_CONTRIBUINTE"},
       {{"CODIGO_BANCO_FORNECEDOR", "409"}, {"FINALIDADE_DOC", "7"}, {"CODIGO_COMPENSACAO", "5"}}},
      {409, "", "Tributo - DARF Simples", true, "05", {}, {{"TIPO_CONTRIBUINTE", "1"}, {"FINALIDADE_DOC", "6"}, {"CODIGO_RECEITA_TRIBUTO", "6106"}}},
      {745, "", "Cheque administrativo", false, "073", {"FINALIDADE_DOC", "CODIGO_COMPENSACAO"}, {{"CODIGO_FILIAL", "X"}}},
      {745, "", "TED (novo)", false, "083", {"CODIGO_FILIAL"}, {}},
      // Itaú and Bradesco CNAB 240 keep the INSS code only for "16"; PIX keeps a key the row has.
      {341, "", "DARF NORMAL", false, "16", {}, {{"CODIGO_PARAMETRO_PAG_INSS", "X"}}},
      {341, "", "DARF SIMPLES", false, "18", {"CODIGO_PARAMETRO_PAG_INSS"}, {}},
      {341, "", "PIX TRANSFERÊNCIA", false, "45", {"CODIGO_BANCO_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "PIX_QRCODE"},
       {{"CHAVE_PIX", "X"}, {"FINALIDADE_DOC", "20"}}},
      {341, "", "PIX QR-CODE", false, "47", {"TIPO_CHAVE", "CHAVE_PIX", "CODIGO_AGENCIA_FORNECEDOR"}, {{"PIX_QRCODE", "X"}}},
      {237, "CNAB 240", "Tributo - DARF Normal\t", false, "16", {}, {{"CODIGO_PARAMETRO_PAG_INSS", "X"}}},
      {237, "CNAB 240", "Cheque Pagamento / Administrativo\t", false, "02", {"CONTA_CORRENTE_FORNECEDOR", "CODIGO_PARAMETRO_PAG_INSS"}, {}},
      {237, "CNAB 240", "Liquidação de Títulos do Próprio Banco", true, "30", {}, {{"FINALIDADE_DOC", "01"}}},
      {33, "", "Transferências para outros bancos (DOC, TED CIP e TED STR)", false, "03", {"CODIGO_PARAMETRO_PAG_INSS"},
       {{"CODIGO_COMPENSACAO", "700"}, {"CODIGO_BANCO_FORNECEDOR", "341"}, {"BANCO_CREDITO", "ITAU UNIBANCO"}}},
      {33, "", "Ordem de Pagamento/Recibo", false, "10", {"CONTA_CORRENTE_FORNECEDOR"}, {}},
      // HSBC arranges its own sub-tabs: bank 399 by default, removed again for another bank's slips.
      {399, "", "Crédito em Conta Poupança", false, "05", {"CODIGO_PARAMETRO_PAG_INSS"}, {{"TIPO_CONTA", "2"}, {"CODIGO_BANCO_FORNECEDOR", "104"}}},
      {399, "", "Arrecadação de Tributos Federais", false, "34", {}, {{"FINALIDADE_DOC", "95"}, {"CODIGO_PARAMETRO_PAG_INSS", "X"}}},
      {237, "", "TED CIP", true, "07", {}, {{"CAMPO_LIVRE", "C"}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.banco) + " " + c.texto);
    const EstadoModalidade e = Escolhe(c.banco, c.leiaute, c.texto, c.novo);
    EXPECT_EQ(e.Forma(), Q(c.codigo));
    // Compares the whole text, including the trailing tab that some Bradesco CNAB 240 items carry.
    EXPECT_EQ(e.S(QStringLiteral("DESCRICAO_MODALIDADE")), Q(c.texto));
    for (const char* col : c.limpas) EXPECT_TRUE(e.Coluna(Q(col)).isNull()) << col;
    for (const auto& [col, v] : c.valores) {
      // An expected "" means a column that is present with empty text, so null is ruled out first.
      // CONTA_CORRENTE_FORNECEDOR shows both outcomes: "" for Crédito Administrativo, null for OP
      // à disposição.
      EXPECT_FALSE(e.Coluna(Q(col)).isNull()) << col;
      // S gives the value as text, which lets one table cover numeric columns too: the bank number
      // 1 is compared as "1".
      EXPECT_EQ(e.S(Q(col)), Q(v)) << col;
    }
  }
}

// Covers what the table above cannot express: messages queued in acoes, the active tabs, visible
// panels and editable fields, and a case where the defaults must write nothing.
TEST(FormasModalidade, NoticesAndTheirOwnSubTabs) {
  // Santander credit in account: a supplier at another bank gets the notice and bank 33.
  EstadoModalidade e = Escolhe(33, "", "Crédito em Conta Corrente", false);
  EXPECT_EQ(e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")), 33);
  // Has to be an ASSERT, since front() on an empty list is undefined behaviour.
  ASSERT_FALSE(e.acoes.empty());
  // The notice must be the first action queued; only its beginning is compared.
  EXPECT_TRUE(e.acoes.front().startsWith(Q("Mensagem:.:: Somente Transferência Bancária ::.")));
  Linha santander = Cheia();
  // With the supplier already at bank 33 there is nothing to replace, so no entry starting with
  // "Mensagem:" may appear anywhere in the list.
  santander[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 33;
  const EstadoModalidade ja = Escolhe(33, "", "Crédito em Conta Corrente", false, santander);
  EXPECT_TRUE(std::none_of(ja.acoes.begin(), ja.acoes.end(), [](const QString& a) { return a.startsWith(QStringLiteral("Mensagem:")); }));

  // The electronic-payment observation: a form that cannot send it warns, credit in account does not.
  auto observacao = [](const char* texto) {
    // Built by hand instead of through Escolhe, because the title's observation has to be in place
    // before the form is chosen.
    EstadoModalidade e;
    e.banco = 33;
    e.editando = true;
    e.linha = Cheia();
    // Bank 33 keeps the other-bank notice out of this check, leaving the observation as the thing
    // under test.
    e.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 33;
    e.titulo[QStringLiteral("OBSERVACAO_PAGFOR")] = Q("Pagar com urgência");
    regras::EscolheForma(e, *regras::EscolhedorDoBanco(33, {}), Q(texto));
    // Looks through the whole list, as the warning's position among the actions does not matter
    // here. The "Aviso:" prefix sets it apart from the "Mensagem:" notices.
    return std::any_of(e.acoes.begin(), e.acoes.end(), [](const QString& a) { return a.startsWith(QStringLiteral("Aviso:")); });
  };
  EXPECT_TRUE(observacao("Tributo - DARF Normal"));
  EXPECT_FALSE(observacao("Crédito em Conta Corrente"));

  // Pagfor and HSBC do not run the field rules; their own table opens the page.
  const EstadoModalidade dda = Escolhe(237, "", "Rastreamento de Titulo (DDA)", false);
  EXPECT_EQ(dda.Ativa(QStringLiteral("PageControl2")), QStringLiteral("TabDDA"));
  EXPECT_TRUE(dda.Visivel(QStringLiteral("Panel14")));   // bank 104
  const EstadoModalidade outros = Escolhe(399, "", "Liquidação de Títulos em Carteira em outros Bancos", false);
  EXPECT_EQ(outros.Ativa(QStringLiteral("PageControl3")), QStringLiteral("TabSheet2"));
  EXPECT_EQ(outros.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")), 104);   // another bank stays
  Linha hsbc = Cheia();
  // The same item started from HSBC's own number: 399 ends up null, where the 104 above was kept.
  hsbc[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 399;
  EXPECT_TRUE(Escolhe(399, "", "Liquidação de Títulos em Carteira em outros Bancos", false, hsbc).Coluna(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).isNull());
  const EstadoModalidade ted = Escolhe(237, "", "TED CIP", false);
  // at() throws if the rules recorded nothing for DBEdit1, so both TED forms must set it
  // explicitly: TED CIP locks the field and TED STR opens it.
  EXPECT_FALSE(ted.editavel.at(QStringLiteral("DBEdit1")));
  EXPECT_TRUE(Escolhe(237, "", "TED STR", false).editavel.at(QStringLiteral("DBEdit1")));

  // Banco do Brasil's defaults do nothing on a row of another paying bank.
  EstadoModalidade outro;
  outro.banco = 341;
  // Both flags are on, which leaves the paying bank, 341, as the reason for nothing being written.
  outro.editando = outro.novo = true;
  outro.linha = Cheia();
  // Set by hand because AplicaFormaLancamentoBB is called directly, without EscolheForma storing
  // the description first. It is an item that does get defaults when the paying bank is 1.
  outro.linha[QStringLiteral("DESCRICAO_MODALIDADE")] = Q("Crédito em Conta Corrente");
  regras::AplicaFormaLancamentoBB(outro);
  // Assigning to linha directly does not count as a write, so an empty escritas shows that the
  // call itself changed no column.
  EXPECT_TRUE(outro.escritas.empty());

  // The field rules follow the other choosers: Real "DOC / TED" opens its credit sub-tab.
  EXPECT_EQ(Escolhe(356, "", "DOC / TED", true).Ativa(QStringLiteral("pgFormaLancReal")), QStringLiteral("TabCreditoCCReal"));
  // Bradesco CNAB 240 keeps the trailing tab of its descriptions.
  EXPECT_TRUE(regras::TextosEscolhedor(*regras::EscolhedorDoBanco(237, QStringLiteral("CNAB 240"))).contains(Q("DOC/TED\t")));
}

}  // namespace
