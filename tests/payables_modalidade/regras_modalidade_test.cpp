// The field rules of the payment modality window, on plain states without widgets.
#include <gtest/gtest.h>

#include "payables/u_regras_modalidade.h"

namespace {

using rtl::Variant;
using Linha = std::map<QString, Variant>;

QString Q(const char* s) { return QString::fromUtf8(s); }

EstadoModalidade Estado(int banco, const char* forma, bool novo, Linha linha = {}, const char* leiaute = "") {
  EstadoModalidade e;
  e.banco = banco;
  e.leiaute = Q(leiaute);
  e.novo = novo;
  e.editando = true;
  e.linha = std::move(linha);
  e.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = Q(forma);
  e.titulo[QStringLiteral("CODIGO_FAVORECIDO")] = 0;
  e.titulo[QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")] = Q("ACOS PAULISTA LTDA");
  e.titulo[QStringLiteral("TIPO_PESSOA_FORNECEDOR")] = Q("J");
  e.titulo[QStringLiteral("CGC_FORNECEDOR")] = Q("12345678000199");
  return e;
}

EstadoModalidade Roda(EstadoModalidade e) {
  regras::ConfiguraFormaLancamento(e);
  return e;
}

// The visible pages of a sub-tab control, in order.
QStringList Visiveis(const EstadoModalidade& e, const char* controle) {
  QStringList r;
  for (const auto& a : regras::Abas())
    if (Q(a.controle) == Q(controle))
      for (const auto& p : a.paginas)
        if (e.visivel.count(Q(p.first)) && e.visivel.at(Q(p.first))) r << Q(p.first);
  return r;
}

bool Hab(const EstadoModalidade& e, const char* n) { return e.Habilitado(Q(n)); }
bool Vis(const EstadoModalidade& e, const char* n) { return e.Visivel(Q(n)); }

// One row of a bank's table: the form, the sub-tab shown and active, and what else it must show.
struct Caso {
  int banco;
  const char* leiaute;
  const char* forma;
  const char* controle;
  const char* ativa;           // "" when the rules leave the control alone
  QStringList visiveis;        // the pages visible afterwards
  std::vector<std::pair<const char*, bool>> visivel, habilitado;
  std::vector<std::pair<const char*, const char*>> colunas;   // written value ("<null>" cleared)
};

void Confere(const Caso& c, const EstadoModalidade& e) {
  SCOPED_TRACE(std::to_string(c.banco) + " " + c.forma);
  if (*c.ativa) {
    EXPECT_EQ(e.Ativa(Q(c.controle)), Q(c.ativa));
    EXPECT_TRUE(Vis(e, c.controle));
  } else {
    EXPECT_EQ(e.ativa.count(Q(c.controle)), 0u);
  }
  EXPECT_EQ(Visiveis(e, c.controle), c.visiveis);
  for (const auto& [n, v] : c.visivel) EXPECT_EQ(Vis(e, n), v) << n;
  for (const auto& [n, v] : c.habilitado) EXPECT_EQ(Hab(e, n), v) << n;
  for (const auto& [col, v] : c.colunas) {
    if (QLatin1String(v) == QLatin1String("<null>")) EXPECT_TRUE(e.Coluna(Q(col)).isNull()) << col;
    else EXPECT_EQ(e.S(Q(col)), Q(v)) << col;
  }
}

TEST(RegrasModalidade, BancoDoBrasilRealUnibancoCitibank) {
  const QStringList credBB = {QStringLiteral("TabCreditoCCBB")};
  const std::vector<Caso> casos = {
      {1, "", "01", "pgFormaLancBB", "TabCreditoCCBB", credBB,
       {{"pnlFavorecidoBB", true}, {"pnlDadosFavorecidoBB", true}, {"pnlTipoServPagBB", true}, {"ckPagFGTSBB", false}},
       {{"dbeCodBancoForn", true}, {"dbeContaFornBB", true}},
       {{"RAZAO_SOCIAL_FAVORECIDO", "ACOS PAULISTA LTDA"}, {"CNPJ_CPF_FAVORECIDO", "12345678000199"}}},
      {1, "", "10", "pgFormaLancBB", "TabCreditoCCBB", credBB, {}, {{"dbeCodBancoForn", false}, {"dbeContaFornBB", false}}, {}},
      {1, "", "04", "pgFormaLancBB", "TabCreditoCCBB", credBB, {{"pnlTipoServPagBB", false}}, {}, {}},
      {1, "", "30", "pgFormaLancBB", "TabDupBancariaBB", {QStringLiteral("TabDupBancariaBB")}, {}, {{"rgTipoServicoDupBB", false}}, {}},
      // Tax: no payee panels, so the supplier's name and tax number written for a new row go again.
      {1, "", "16", "pgFormaLancBB", "TabTributoBB", {QStringLiteral("TabTributoBB")},
       {{"pnlFavorecidoBB", false}, {"pnlExercicioBB", true}, {"pnlOutrasEntidadesBB", true}, {"pnlParcelaBB", false},
        {"pnlFGTSBB", false}, {"pnlTipoServicoBB", false}},
       {},
       {{"RAZAO_SOCIAL_FAVORECIDO", "<null>"}, {"CNPJ_CPF_FAVORECIDO", "<null>"}, {"TIPO_PESSOA_FAVORECIDO", "<null>"}}},
      {1, "", "22", "pgFormaLancBB", "TabTributoBB", {QStringLiteral("TabTributoBB")},
       {{"pnlParcelaBB", true}, {"pnlInscricaoEstadualBB", true}, {"pnlReceitaBrutaBB", false}}, {}, {}},
      {1, "", "11", "pgFormaLancBB", "TabDupBancariaBB", {QStringLiteral("TabDupBancariaBB")},
       {{"pnlFavorecidoBB", true}, {"pnlDadosFavorecidoBB", false}, {"ckPagFGTSBB", true}, {"pnlFGTSBB", false}},
       {},
       {{"FINALIDADE_DOC", "98"}, {"CNPJ_CPF_FAVORECIDO", "<null>"}}},
      {356, "", "19", "pgFormaLancReal", "TabTributoReal", {QStringLiteral("TabTributoReal")},
       {{"pnlTipoServicoReal", true}, {"pnlDataExercicio", false}, {"pnlFGTSReal", false}}, {}, {}},
      {356, "", "01", "pgFormaLancReal", "TabCreditoCCReal", {QStringLiteral("TabCreditoCCReal")},
       {{"pnlDataExercicio", false}, {"ckPagFGTSReal", false}},
       {{"dbeCodBancoFornReal", false}, {"psqBancoReal1", false}, {"dbeContaFornReal", true}}, {}},
      {356, "", "27", "pgFormaLancReal", "TabIpvaReal", {QStringLiteral("TabIpvaReal")}, {{"pnlParcelaIpvaReal", false}}, {}, {}},
      {409, "", "07", "pgFormaLancUnb", "TabTributoUnb", {QStringLiteral("TabTributoUnb")},
       {{"pnlTipoDocumentoTribUnb", true}, {"psqCodPagGPSUnb", true}, {"pnlReceitaBrutaUnb", false}},
       {{"dbeReferenciaUnb", true}}, {}},
      {409, "", "05", "pgFormaLancUnb", "TabTributoUnb", {QStringLiteral("TabTributoUnb")},
       {{"pnlTipoDocumentoTribUnb", false}, {"psqCodPagGPSUnb", false}, {"pnlReceitaBrutaUnb", true}},
       {{"dbeReferenciaUnb", false}}, {}},
      {745, "", "073", "pgFormaLancCtb", "TabCreditoCCCtb", {QStringLiteral("TabCreditoCCCtb")}, {{"pnlFilialCCCtb", true}}, {}, {}},
      {745, "", "081", "pgFormaLancCtb", "TabDupBancariaCtb", {QStringLiteral("TabDupBancariaCtb")}, {{"pnlFilialCCCtb", false}}, {}, {}},
      {745, "", "999", "pgFormaLancCtb", "", {}, {}, {}, {}},
  };
  for (const Caso& c : casos) Confere(c, Roda(Estado(c.banco, c.forma, true)));

  // The exercise captions name the format to type.
  EXPECT_EQ(Roda(Estado(1, "16", true)).legenda.at(QStringLiteral("lblExercicioBB")), Q("Exercício (DDMMAAAA)"));
  EXPECT_EQ(Roda(Estado(1, "21", true)).legenda.at(QStringLiteral("lblExercicioBB")), Q("Exercício (MMAAAA) / N° Parcela"));
  EXPECT_EQ(Roda(Estado(356, "17", true)).legenda.at(QStringLiteral("lblExercicioReal")), Q("Exercício (\"MMAAAA\")"));
  EXPECT_EQ(Roda(Estado(409, "07", true)).legenda.at(QStringLiteral("lblExercicioUnb")), Q("Exercício (AAAAMM)"));

  // "11" with the FGTS box: the tax sub-tab beside the slip one, the service type kept.
  Linha fgts = {{QStringLiteral("PAGAMENTO_FGTS"), 1}, {QStringLiteral("FINALIDADE_DOC"), Q("20")}};
  for (int banco : {1, 356}) {
    const EstadoModalidade e = Roda(Estado(banco, "11", true, fgts));
    const char* pc = banco == 1 ? "pgFormaLancBB" : "pgFormaLancReal";
    EXPECT_EQ(Visiveis(e, pc).size(), 2u) << banco;
    EXPECT_EQ(e.S(QStringLiteral("FINALIDADE_DOC")), Q("20")) << banco;
    EXPECT_TRUE(e.Acao(QStringLiteral("MontaCamposBoleto")));
  }

  // Unibanco's service types 7 and 8 also for a row without a form.
  const EstadoModalidade semForma = Roda(Estado(409, "", true));
  EXPECT_TRUE(semForma.itens.at(QStringLiteral("rgTipoServicoUnb")).at(4));
  EXPECT_FALSE(semForma.itens.at(QStringLiteral("rgTipoServicoUnb")).at(0));
  const EstadoModalidade doc = Roda(Estado(409, "01", true));
  EXPECT_TRUE(doc.itens.at(QStringLiteral("rgCamaraCompensacaoUnb")).at(2));
  EXPECT_FALSE(doc.itens.at(QStringLiteral("rgTipoServicoUnb")).at(5));
}

TEST(RegrasModalidade, SantanderItauAndBradesco) {
  const std::vector<Caso> casos = {
      {33, "", "01", "pgFormaLancSantander", "TabCreditoCCSantander", {QStringLiteral("TabCreditoCCSantander")},
       {{"pnlObservacao", true}, {"pnlCamaraCompensacaoSantander", false}},
       {{"dbeCodBancoFornSantander", false}}, {}},
      {33, "", "03", "pgFormaLancSantander", "TabCreditoCCSantander", {QStringLiteral("TabCreditoCCSantander")},
       {{"pnlObservacao", true}, {"pnlCamaraCompensacaoSantander", true}, {"pnlTipoContaSantander", true}},
       {{"dbeCodBancoFornSantander", true}, {"psqBancoSantander1", true}}, {}},
      {33, "", "35", "pgFormaLancSantander", "TabCreditoCCSantander", {QStringLiteral("TabCreditoCCSantander")},
       {{"pnlObservacao", false}}, {}, {}},
      {33, "", "26", "pgFormaLancSantander", "TabIpvaSantander", {QStringLiteral("TabIpvaSantander")},
       {{"pnlFavorecidoSantander", false}}, {}, {}},
      {341, "", "30", "pgFormaLancItau", "TabDupBancariaItau", {QStringLiteral("TabDupBancariaItau")},
       {{"pnlPagadorItau", true}}, {}, {}},
      {341, "", "13", "pgFormaLancItau", "TabDupBancariaItau", {QStringLiteral("TabDupBancariaItau")},
       {{"pnlPagadorItau", false}}, {}, {}},
      {341, "", "22", "pgFormaLancItau", "TabTributoItau", {QStringLiteral("TabTributoItau")},
       {{"pnlDadosFavorecidoItau", false}, {"pnlHonorarioItau", true}, {"pnlCodigoPagamento", false}}, {}, {}},
      {341, "", "02", "pgFormaLancItau", "TabCreditoCCItau", {QStringLiteral("TabCreditoCCItau")}, {},
       {{"dbeAgenciaFornItau", false}}, {}},
      // PIX: the sub-tab beside whatever credit page there was; the purpose group on "Fornecedores".
      {341, "", "45", "pgFormaLancItau", "", {QStringLiteral("tbPIX")}, {},
       {{"cxTipoChave", true}, {"memoChave", true}, {"memoQRCode", false}}, {{"FINALIDADE_DOC", "20"}}},
      {341, "", "47", "pgFormaLancItau", "", {QStringLiteral("tbPIX")}, {},
       {{"cxTipoChave", false}, {"memoQRCode", true}}, {}},
      {237, "CNAB 240", "45", "pgFormaLancBradesco", "TabPix", {QStringLiteral("TabPix")}, {},
       {{"DBM_chave_pix", true}, {"DBM_pix_qrcode", false}}, {{"FINALIDADE_DOC", "01"}}},
      {237, "CNAB 240", "25", "pgFormaLancBradesco", "TabIpvaBradeco", {QStringLiteral("TabIpvaBradeco")}, {}, {}, {}},
      {237, "CNAB 240", "26", "pgFormaLancBradesco", "", {}, {}, {}, {}},
      {237, "CNAB 240", "11", "pgFormaLancBradesco", "TabContasTributosComCodigoBarras",
       {QStringLiteral("TabContasTributosComCodigoBarras")}, {}, {}, {}},
      {237, "CNAB 240", "10", "pgFormaLancBradesco", "TabCreditoCCBradesco", {QStringLiteral("TabCreditoCCBradesco")}, {},
       {{"dbAgFornBradesco", false}}, {}},
      // Pagfor.
      {237, "", "01", "PageControl2", "TabSheet_cc", {QStringLiteral("TabSheet_cc")}, {}, {}, {{"TIPO_DOCUMENTO", "05"}}},
      {237, "", "07", "PageControl2", "TabSheet_doc", {QStringLiteral("TabSheet_doc")}, {}, {}, {{"CAMPO_LIVRE", "C"}}},
      {237, "", "31", "PageControl2", "", {QStringLiteral("TabSheet_terceiro")}, {}, {}, {}},
  };
  for (const Caso& c : casos) Confere(c, Roda(Estado(c.banco, c.forma, true, {}, c.leiaute)));

  // Santander "11" writes the service type in editing as in insertion; the combo's text is the caption.
  for (bool novo : {true, false}) {
    EstadoModalidade e = Estado(33, "11", novo, {{QStringLiteral("FINALIDADE_DOC"), Q("20")}});
    e.textoCombo = Q("Pagamento de Contas e Tributos com Código de Barras");
    e = Roda(e);
    EXPECT_EQ(e.S(QStringLiteral("FINALIDADE_DOC")), Q("98"));
    EXPECT_EQ(e.legenda.at(QStringLiteral("TabContasTributosComCodigoBarrasSantander")), e.textoCombo);
    EXPECT_TRUE(e.Acao(QStringLiteral("LayoutTributo:B")));
  }
  EstadoModalidade darf = Estado(33, "16", true, {{QStringLiteral("DESCRICAO_MODALIDADE"), Q("Tributo - DARF Normal")}});
  darf = Roda(darf);
  EXPECT_EQ(darf.legenda.at(QStringLiteral("TabTributoSantander")), Q("Tributos e Impostos SEM código de barras - Tributo - DARF Normal"));
  EXPECT_EQ(darf.legenda.at(QStringLiteral("lblExercicioSantander")), Q("Exercício (\"DDMMAAAA\")"));

  // A Pagfor row being edited keeps its document type; the DDA panel only for another bank's slip.
  EXPECT_EQ(Roda(Estado(237, "01", false, {{QStringLiteral("TIPO_DOCUMENTO"), Q("01")}})).S(QStringLiteral("TIPO_DOCUMENTO")), Q("01"));
  EXPECT_FALSE(Vis(Roda(Estado(237, "30", false, {{QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 237}})), "Panel14"));
  EXPECT_FALSE(Vis(Roda(Estado(237, "30", false)), "Panel14"));
  EXPECT_TRUE(Vis(Roda(Estado(237, "30", false, {{QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 1}})), "Panel14"));

  // The payer and drawer defaults fill rows of any bank.
  EstadoModalidade bb = Estado(1, "01", true);
  bb.empresaLocal = [] { return EstadoModalidade::Empresa{Q("11222333000181"), Q("KOLVA DEMO S.A."), Q("J")}; };
  bb = Roda(bb);
  EXPECT_EQ(bb.S(QStringLiteral("RAZAO_SOCIAL_PAGADOR")), Q("KOLVA DEMO S.A."));
  EXPECT_EQ(bb.S(QStringLiteral("CNPJ_CPF_PAGADOR")), Q("11222333000181"));
  EXPECT_EQ(bb.S(QStringLiteral("RAZAO_SOCIAL_SACADOR")), Q("ACOS PAULISTA LTDA"));
  EXPECT_EQ(bb.S(QStringLiteral("CNPJ_CPF_SACADOR")), Q("12345678000199"));
}

TEST(RegrasModalidade, RulePairsOfTheFourBanks) {
  struct Compensacao {
    int banco;
    const char* forma;
    bool novo;
    const char* antes;
    const char* codigo;   // CODIGO_COMPENSACAO afterwards ("<null>" cleared)
    const char* grupo;
    bool habilitado;      // the clearing group afterwards
  };
  const Compensacao casos[] = {
      {637, "03", true, "", "700", "rgpSofisaCamaraCompensacao", false},    // from the clearing rule
      {637, "03", false, "", "700", "rgpSofisaCamaraCompensacao", false},   // from the bank rule
      {756, "03", true, "", "700", "cxDBRadioGroup28", false},
      {756, "43", false, "", "018", "cxDBRadioGroup28", false},
      {756, "05", false, "700", "<null>", "cxDBRadioGroup28", true},
      {41, "03", true, "", "700", "rgpBanrisulCamaraCompensacao", false},
      {41, "03", false, "", "700", "rgpBanrisulCamaraCompensacao", false},
      {41, "10", true, "", "018", "rgpBanrisulCamaraCompensacao", false},
      {41, "10", false, "700", "700", "rgpBanrisulCamaraCompensacao", true},
      {41, "01", false, "018", "018", "rgpBanrisulCamaraCompensacao", true},
      // The clearing rule enables the group again on a new row, and "45" is not one it disables.
      {41, "45", true, "", "009", "rgpBanrisulCamaraCompensacao", true},
      {41, "45", false, "", "009", "rgpBanrisulCamaraCompensacao", false},
  };
  for (const Compensacao& c : casos) {
    SCOPED_TRACE(std::to_string(c.banco) + " " + c.forma + (c.novo ? " new" : " edited"));
    Linha l;
    if (*c.antes) l[QStringLiteral("CODIGO_COMPENSACAO")] = Q(c.antes);
    const EstadoModalidade e = Roda(Estado(c.banco, c.forma, c.novo, l));
    if (QLatin1String(c.codigo) == QLatin1String("<null>")) EXPECT_TRUE(e.Coluna(QStringLiteral("CODIGO_COMPENSACAO")).isNull());
    else EXPECT_EQ(e.S(QStringLiteral("CODIGO_COMPENSACAO")), Q(c.codigo));
    EXPECT_EQ(Hab(e, c.grupo), c.habilitado);
  }

  // Sub-tabs: the table of each bank.
  const std::vector<Caso> abas = {
      {41, "", "20", "pgcBanrisulTipoDocumentos", "tabBanrisulTT", {QStringLiteral("tabBanrisulTT")},
       {{"PnlBanrisulFavorecido", true}}, {}, {{"FINALIDADE_DOC", "3"}, {"CODIGO_COMPENSACAO", "<null>"}}},
      {41, "", "17", "pgcBanrisulTipoDocumentos", "tabBanrisulTributo", {QStringLiteral("tabBanrisulTributo")},
       {{"PnlBanrisulFavorecido", false}, {"pnlReferenciaBanrisul", false}}, {},
       {{"FINALIDADE_DOC", "3"}, {"NUMERO_REFERENCIA_TRIBUTO", "<null>"}}},
      {41, "", "16", "pgcBanrisulTipoDocumentos", "tabBanrisulTributo", {QStringLiteral("tabBanrisulTributo")},
       {{"PnlBanrisulFavorecido", false}, {"pnlReferenciaBanrisul", true}, {"pnlCodigoPagamentoBanrisul", true}}, {}, {}},
      {422, "", "TED", "pgcSafraTipoDocumentos", "tabSafraContaCorrente", {QStringLiteral("tabSafraContaCorrente")},
       {{"pnlSafraCamaraCompensacao", true}}, {{"rgpSafraCamaraCompensacao", false}},
       {{"CODIGO_COMPENSACAO", "02"}, {"TIPO_DOCUMENTO", "OUT"}, {"INDICATIVO_FORMA_PAGAMENTO", "01"}}},
      {422, "", "CHQ", "pgcSafraTipoDocumentos", "tabSafraContaCorrente", {QStringLiteral("tabSafraContaCorrente")},
       {{"pnlSafraCamaraCompensacao", false}}, {}, {}},
      {422, "", "COB", "pgcSafraTipoDocumentos", "tabSafraTitulo", {QStringLiteral("tabSafraTitulo")}, {}, {},
       {{"FINALIDADE_DOC", "<null>"}}},
      // A form in neither list: every sub-tab hidden.
      {422, "", "XYZ", "pgcSafraTipoDocumentos", "", {}, {{"pgcSafraTipoDocumentos", false}}, {}, {}},
      {637, "", "47", "pgcSofisaTipoDocumentos", "tabSofisaPIX", {QStringLiteral("tabSofisaPIX")}, {},
       {{"edt_Sofisa_chave_pix", false}, {"edt_sofisa_pix_qrcode", true}}, {{"CHAVE_PIX", "<null>"}, {"FINALIDADE_DOC", "01"}}},
      {637, "", "26", "pgcSofisaTipoDocumentos", "tabSofisaTributo", {QStringLiteral("tabSofisaTributo")}, {}, {}, {}},
      {756, "", "11", "PgCSicoob", "TbSContasTributosComCodigoBarrasSicoob",
       {QStringLiteral("TbSContasTributosComCodigoBarrasSicoob")}, {}, {}, {}},
  };
  for (const Caso& c : abas) Confere(c, Roda(Estado(c.banco, c.forma, true)));
  EXPECT_EQ(Roda(Estado(422, "CHQ", true)).legenda.at(QStringLiteral("tabSafraContaCorrente")), Q("Cheque Administrativo"));
  const EstadoModalidade dma = Roda(Estado(41, "18", true));
  EXPECT_EQ(dma.legenda.at(QStringLiteral("lblExercicioBanrisul")), Q("Exercício (DDMMAAAA)"));
  EXPECT_EQ(dma.tamanho.at(QStringLiteral("dbeExercicioBanrisul")), 8);
  EXPECT_EQ(Roda(Estado(41, "17", true)).tamanho.at(QStringLiteral("dbeExercicioBanrisul")), 6);

  // The layout choice of bills and taxes picks bar-code or typed-line entry.
  EstadoModalidade linha = Estado(637, "11", true);
  linha.indiceAntes[QStringLiteral("rgpSofisaTipoLayout")] = 1;
  EXPECT_TRUE(Roda(linha).Acao(QStringLiteral("LayoutTributo:L")));
  EXPECT_TRUE(Roda(Estado(637, "11", true)).Acao(QStringLiteral("LayoutTributo:B")));

  // Defaults: Banrisul keeps a service type already chosen, Sofisa and Sicoob overwrite it.
  const Linha escolhido = {{QStringLiteral("FINALIDADE_DOC"), Q("07")}, {QStringLiteral("FINALIDADE_TED"), Q("9")}};
  EXPECT_EQ(Roda(Estado(41, "01", true, escolhido)).S(QStringLiteral("FINALIDADE_DOC")), Q("07"));
  EXPECT_EQ(Roda(Estado(41, "01", true, escolhido)).S(QStringLiteral("FINALIDADE_TED")), Q("9"));
  EXPECT_EQ(Roda(Estado(41, "01", true)).S(QStringLiteral("COMP_TIPO_SERVICO")), Q("01"));
  for (int banco : {637, 756}) {
    const EstadoModalidade e = Roda(Estado(banco, "01", true, escolhido));
    EXPECT_EQ(e.S(QStringLiteral("FINALIDADE_DOC")), Q("20")) << banco;
    EXPECT_EQ(e.S(QStringLiteral("FINALIDADE_TED")), Q("5")) << banco;
    EXPECT_EQ(e.S(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO")), Q("01")) << banco;
    // "F" from the clearing rule, then the supplier's own type with its tax number (the other
    // banks' payee panels are still visible).
    EXPECT_EQ(e.S(QStringLiteral("TIPO_PESSOA_FAVORECIDO")), Q("J")) << banco;
  }
  // An edited row is not cleared.
  const Linha codbar = {{QStringLiteral("ID_TIPO_CODBAR"), 7}, {QStringLiteral("CODIGO_BARRA_BOLETO"), Q("2379")}};
  EXPECT_EQ(Roda(Estado(637, "01", false, codbar)).S(QStringLiteral("CODIGO_BARRA_BOLETO")), Q("2379"));

  // Switching a new Sofisa row to "01": from a slip form the bar-code type goes, from "03" it stays.
  for (const char* antes : {"30", "03"}) {
    EstadoModalidade e = Estado(637, "01", true, codbar);
    e.vModalidade = Q(antes);
    e = Roda(e);
    EXPECT_TRUE(e.Coluna(QStringLiteral("CODIGO_BARRA_BOLETO")).isNull());
    EXPECT_EQ(e.Coluna(QStringLiteral("ID_TIPO_CODBAR")).isNull(), QLatin1String(antes) == QLatin1String("30")) << antes;
    EXPECT_EQ(e.vModalidade, Q("01"));
    EXPECT_TRUE(e.Acao(QStringLiteral("FechaGrid")));
  }
}

TEST(RegrasModalidade, BanrisulPixKeyTypeDecidesTheAccount) {
  const Linha conta = {{QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 41},
                       {QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), Q("0012")},
                       {QStringLiteral("CONTA_CORRENTE_FORNECEDOR"), Q("000123")},
                       {QStringLiteral("TIPO_CHAVE"), Q("05")}};
  auto roda = [&](int tipoAntes) {
    EstadoModalidade e = Estado(41, "45", true, conta);
    e.indiceAntes[QStringLiteral("ckb_Banrisul_tipo_chave_pix")] = tipoAntes;
    e.fornecedor = [](const QString& c) {
      return c == QLatin1String("CHAVE_PIX") ? Variant(Q("FINANCEIRO@ACOS.COM.BR")) : Variant(Q("02"));
    };
    return Roda(e);
  };
  // "05" bank data: the account stays; the key comes from the supplier register.
  const EstadoModalidade dados = roda(4);
  EXPECT_EQ(dados.S(QStringLiteral("CONTA_CORRENTE_FORNECEDOR")), Q("000123"));
  EXPECT_EQ(dados.S(QStringLiteral("CODIGO_COMPENSACAO")), Q("009"));
  EXPECT_EQ(dados.S(QStringLiteral("CHAVE_PIX")), Q("FINANCEIRO@ACOS.COM.BR"));
  // "02" e-mail: the account goes; the key and key type come from the register and lock the account.
  const EstadoModalidade email = roda(1);
  EXPECT_TRUE(email.Coluna(QStringLiteral("CONTA_CORRENTE_FORNECEDOR")).isNull());
  EXPECT_TRUE(email.Coluna(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).isNull());
  EXPECT_EQ(email.S(QStringLiteral("TIPO_CHAVE")), Q("02"));
  EXPECT_TRUE(Hab(email, "pnlBanrisulPix"));
  EXPECT_FALSE(email.editavel.at(QStringLiteral("edtBanrisulContaCorrenteFornecedor")));
  EXPECT_FALSE(Hab(email, "btnBanrisulBancoFornecedor"));

  // The click alone: a key type from 01 to 04 locks, 05 or none unlocks, a disabled choice unlocks.
  for (const auto& [tipo, travado, habilitado] :
       std::vector<std::tuple<const char*, bool, bool>>{{"03", true, true}, {"05", false, true}, {"", false, true}, {"01", false, false}}) {
    EstadoModalidade e = Estado(41, "45", false, {{QStringLiteral("TIPO_CHAVE"), Q(tipo)}});
    e.habilitadoAntes[QStringLiteral("ckb_Banrisul_tipo_chave_pix")] = habilitado;
    regras::TipoChaveBanrisulClick(e);
    EXPECT_EQ(e.editavel.at(QStringLiteral("edtBanrisulBancoFornecedor")), !travado) << tipo;
  }
}

TEST(RegrasModalidade, BankTabByBankAndLayout) {
  struct Caso {
    int banco;
    const char* leiaute;
    const char* tab;   // "" none
  };
  const Caso casos[] = {{237, "CNAB 240", "TabBradescoCNAB240"}, {237, "", "TabBradesco"}, {237, "CNAB 400", "TabBradesco"},
                        {104, "", ""}, {0, "", ""}, {41, "", "tabBanrisul"}, {756, "", "TbSSicoob"}, {33, "", "TabSantander"}};
  for (const Caso& c : casos) {
    EstadoModalidade e = Estado(c.banco, "", true, {}, c.leiaute);
    e.vModalidade = Q("30");
    regras::MostraTabBanco(e);
    QStringList visiveis;
    for (const auto& a : regras::Abas())
      if (e.Visivel(Q(a.tab))) visiveis << Q(a.tab);
    EXPECT_EQ(visiveis, *c.tab ? QStringList{Q(c.tab)} : QStringList{}) << c.banco << " " << c.leiaute;
    EXPECT_EQ(e.Acao(QStringLiteral("AbreListasBanco")), c.banco == 41 || c.banco == 756) << c.banco;
    if (c.banco != 41 && c.banco != 756) {
      EXPECT_TRUE(e.vModalidade.isEmpty());
    }
  }
}

}  // namespace
