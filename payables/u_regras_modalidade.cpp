/*
 * Works out what the payment window should show, enable, caption, fill in and clear for one
 * payment row, and records it in an EstadoModalidade instead of touching the window.
 * MostraTabBanco selects the bank's tab and calls ConfiguraFormaLancamento, which runs the bank's
 * rule for the row's payment form; four banks follow it with a rule that clears columns of new
 * rows. DefaultsFavorecido comes last because it decides by the visibility those rules have just
 * set. Work that needs the window is requested by name through Faz. SubAbaAoMostrar is a separate
 * entry for two banks, run on the same state.
 */
#include "payables/u_regras_modalidade.h"

#include <algorithm>

// ---- EstadoModalidade ----

rtl::Variant EstadoModalidade::Coluna(const QString& c) const {
  // A column missing from the row reads as null, just like one that holds null, so the rules need
  // not tell the two apart.
  auto it = linha.find(c);
  return it == linha.end() ? rtl::Variant() : it->second;
}

double EstadoModalidade::N(const QString& c) const {
  // Gives 0 for null and for text that is not a number. Text is trimmed and read with a decimal
  // point: " 237 " gives 237, while "abc" and "1,5" give 0. A result of 0 therefore does not prove
  // that the column holds a zero; Vazio tells an empty column from a filled one.
  const rtl::Variant v = Coluna(c);
  if (v.isNull()) return 0;
  if (v.isNumeric()) return v.toFloat();
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok ? d : 0;
}

bool EstadoModalidade::Vazio(const QString& c) const {
  // Null and blank text count as empty, but a zero does not. InicioLimpa depends on this
  // difference to find a bank number of 0.
  const rtl::Variant v = Coluna(c);
  return v.isNull() || v.toString().trimmed().isEmpty();
}

void EstadoModalidade::Grava(const QString& c, const rtl::Variant& v) {
  // The value changes at once, so later rules read the new one through Coluna. The name enters
  // escritas only at the first write: writing a column twice keeps its place in the list and the
  // last value.
  linha[c] = v;
  if (std::find(escritas.begin(), escritas.end(), c) == escritas.end()) escritas.push_back(c);
}

void EstadoModalidade::Limpa(std::initializer_list<const char*> cs) {
  for (const char* c : cs) Limpa(QString::fromLatin1(c));
}

bool EstadoModalidade::Visivel(const QString& n) const {
  // What the rules set in this run wins, then the state from before it, and a name known to
  // neither counts as visible. A later rule can thus ask about a panel that an earlier one has
  // just shown or hidden.
  if (auto it = visivel.find(n); it != visivel.end()) return it->second;
  if (auto it = visivelAntes.find(n); it != visivelAntes.end()) return it->second;
  return true;
}

bool EstadoModalidade::Habilitado(const QString& n) const {
  // Same order of lookup as Visivel, with enabled as the answer for an unknown name.
  if (auto it = habilitado.find(n); it != habilitado.end()) return it->second;
  if (auto it = habilitadoAntes.find(n); it != habilitadoAntes.end()) return it->second;
  return true;
}

int EstadoModalidade::Indice(const QString& n) const {
  // Same order again, but a group with no recorded choice gives -1, which callers take as nothing
  // selected.
  if (auto it = indice.find(n); it != indice.end()) return it->second;
  if (auto it = indiceAntes.find(n); it != indiceAntes.end()) return it->second;
  return -1;
}

bool EstadoModalidade::Acao(const QString& a) const { return std::find(acoes.begin(), acoes.end(), a) != acoes.end(); }

namespace regras {

namespace {

// The literals of these rules hold accented letters in UTF-8, so they must be converted with
// fromUtf8 and not as Latin-1.
QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

bool Em(const QString& forma, const char* lista) {
  // Compares whole entries, trimmed of blanks: "01" is found in "01, 02" but "1" is not, and "71"
  // is not found in "071, 072". An empty form is in no list.
  if (forma.isEmpty()) return false;
  for (const QString& x : L(lista).split(QLatin1Char(',')))
    if (x.trimmed() == forma) return true;
  return false;
}

// Looks for the form as a piece of the text, so unlike Em it also accepts a part of an entry: "03"
// is found in "01, 03", and so is "3". Lists must keep the comma and blank between codes; written
// as "0103", the list would also contain "10".
bool Contido(const QString& forma, const char* lista) { return !forma.isEmpty() && L(lista).contains(forma); }

// ---- The bank tabs and their sub-tabs ----

const std::vector<ControleAbas>& Abas() {
  // Each row holds the bank number, the CNAB 240 flag, the tab, its title, the page control and
  // the pages with their titles. The order of the pages matters, because the rules pick them by
  // index: page 2 of pgFormaLancBB is TabTributoBB. A page inserted in the middle shifts the
  // numbers used below. The table is built once and stays in place, so pointers to its rows remain
  // valid.
  static const std::vector<ControleAbas> abas = {
      {1, false, "TabBrasil", "Banco do Brasil", "pgFormaLancBB",
       {{"TabCreditoCCBB", "Crédito em Conta Corrente"},
        {"TabDupBancariaBB", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TabTributoBB", "Tributo"}}},
      {33, false, "TabSantander", "Santander", "pgFormaLancSantander",
       {{"TabCreditoCCSantander", "Crédito em Conta Corrente"},
        {"TabDupBancariaSantander", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TabTributoSantander", "Tributo"},
        {"TabIpvaSantander", "Ipva"},
        {"TabContasTributosComCodigoBarrasSantander", "Contas e Tributos com Código de Barras"}}},
      {41, false, "tabBanrisul", "Banrisul", "pgcBanrisulTipoDocumentos",
       {{"tabBanrisulContaCorrente", "Crédito em Conta Corrente"},
        {"tabBanrisulTT", "Liquidação de Títulos em Carteira de Cobrança"},
        {"tabBanrisulContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"},
        {"tabBanrisulTributo", "Tributo"}}},
      {237, false, "TabBradesco", "Bradesco", "PageControl2",
       {{"TabSheet_cc", "Crédito em Conta Corrente"},
        {"TabSheet_doc", "DOC - Documento de Ordem de Crédito"},
        {"TabSheet_terceiro", "Título de Terceiro"},
        {"TabSheet_ChequeOp", "Cheque OP"},
        {"TabDDA", "Rastreamento de Títulos (DDA)"}}},
      {237, true, "TabBradescoCNAB240", "Bradesco", "pgFormaLancBradesco",
       {{"TabCreditoCCBradesco", "Crédito em Conta Corrente"},
        {"TabDupBancariaBradesco", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TabTributoBradesco", "Tributo"},
        {"TabIpvaBradeco", "Ipva"},
        {"TabContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"},
        {"TabPix", "Pix"}}},
      {341, false, "TabItau", "Itaú", "pgFormaLancItau",
       {{"TabCreditoCCItau", "Crédito em Conta Corrente"},
        {"TabDupBancariaItau", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TabTributoItau", "Tributo"},
        {"TabIpvaItau", "Ipva"},
        {"tbPIX", "Pix"}}},
      {356, false, "TabReal", "Banco Real", "pgFormaLancReal",
       {{"TabCreditoCCReal", "Crédito em Conta Corrente"},
        {"TabDupBancariaReal", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TabTributoReal", "Tributo"},
        {"TabIpvaReal", "Ipva"}}},
      {399, false, "TabHSBC", "HSBC", "PageControl3",
       {{"TabSheet1", "Crédito em Conta Corrente"}, {"TabSheet2", "Liquidação de Títulos em Carteira de Cobrança no HSBC"}}},
      {409, false, "TabUnibanco", "Unibanco", "pgFormaLancUnb",
       {{"TabCreditoCCUnb", "Crédito em Conta Corrente"},
        {"TabDupBancariaUnb", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TabTributoUnb", "Tributo "}}},
      {422, false, "tabSafra", "Safra", "pgcSafraTipoDocumentos",
       {{"tabSafraContaCorrente", "Crédito em Conta Corrente"},
        {"tabSafraTitulo", "Liquidação de Títulos em Carteira de Cobrança"}}},
      {637, false, "tabSofisa", "Sofisa", "pgcSofisaTipoDocumentos",
       {{"tabSofisaContaCorrente", "Crédito em Conta Corrente"},
        {"tabSofisaTT", "Liquidação de Títulos em Carteira de Cobrança"},
        {"tabSofisaContasTributosComCodigoBarras", "Contas e Tributos com Código de Barras"},
        {"tabSofisaTributo", "Tributo"},
        {"tabSofisaPIX", "PIX"}}},
      {745, false, "TabCitibank", "CitiBank", "pgFormaLancCtb",
       {{"TabCreditoCCCtb", "Crédito em Conta Corrente"},
        {"TabDupBancariaCtb", "Liquidação de Títulos em Carteira de Cobrança"}}},
      {756, false, "TbSSicoob", "SICOOB", "PgCSicoob",
       {{"TbSCreditoCCSicoob", "Crédito em Conta Corrente"},
        {"TbSDupBancariaSicoob", "Liquidação de Títulos em Carteira de Cobrança"},
        {"TbSContasTributosComCodigoBarrasSicoob", "Contas e Tributos com Código de Barras"},
        {"TbSTributoSicoob", "Tributo"}}},
  };
  return abas;
}

const ControleAbas* AbaDoBanco(int banco, const QString& leiaute) {
  // The layout counts for bank 237 alone, which has two rows: "CNAB 240" gives TabBradescoCNAB240
  // and any other layout TabBradesco. Bank 341 gives TabItau whatever the layout is.
  const bool cnab = leiaute == QLatin1String("CNAB 240");
  for (const ControleAbas& a : Abas())
    if (a.banco == banco && (banco != 237 || a.cnab240 == cnab)) return &a;
  // A bank without a row has no tab; MostraTabBanco then hides every tab of the table.
  return nullptr;
}

namespace {

const ControleAbas* AbasPorControle(const QString& controle) {
  for (const ControleAbas& a : Abas())
    if (controle == L(a.controle)) return &a;
  return nullptr;
}

// The control must be one of the table, because the row found is used without a test. An index
// past its last page makes at() throw.
QString Pagina(const char* controle, int i) { return L(AbasPorControle(L(controle))->paginas.at(i).first); }

}  // namespace

void AbreSubAba(EstadoModalidade& e, const QString& controle, const QString& pagina) {
  // Shows the control and, of its pages, just the one named, then records that one as active. A
  // control that is not in the table is still shown and given its active page, but no page is
  // hidden.
  e.Mostra(controle, true);
  if (const ControleAbas* a = AbasPorControle(controle))
    for (const auto& p : a->paginas) e.Mostra(L(p.first), L(p.first) == pagina);
  e.ativa[controle] = pagina;
}

namespace {

// The pages of a control: shown (the active one given) or hidden, the control itself shown.
void SoPaginaVisivel(EstadoModalidade& e, const char* controle, int pagina) {
  AbreSubAba(e, L(controle), Pagina(controle, pagina));
}

void EscondeTudo(EstadoModalidade& e, const char* controle) {
  // Leaves the active page as recorded. After this call nothing of the control is visible until
  // AbrePagina shows it again.
  e.Mostra(L(controle), false);
  for (const auto& p : AbasPorControle(L(controle))->paginas) e.Mostra(L(p.first), false);
}

// Opens a page leaving the others as they are (the four banks hide them first).
void AbrePagina(EstadoModalidade& e, const char* controle, const QString& pagina) {
  e.Mostra(L(controle), true);
  e.Mostra(pagina, true);
  e.ativa[L(controle)] = pagina;
}

// Payee panel and payee data panel.
void Favorecido(EstadoModalidade& e, const char* painel, const char* dados, bool p, bool d) {
  e.Mostra(L(painel), p);
  e.Mostra(L(dados), d);
}

// The panels of a tax sub-tab: -1 leaves a panel as it is.
struct Tributo {
  // Each panel has three settings: -1 leaves it alone, 0 hides it and any other value shows it. A
  // comparison assigned to a field gives 0 or 1, so it always decides the panel.
  int exercicio = -1, parcela = -1, receita = -1, outras = -1, inscricao = -1, divida = -1, honorario = -1,
      codigo = -1, referencia = -1, servico = -1, fgts = -1;
};

QString PainelTributo(const QString& tipo, const QString& sufixo) {
  // Two names break the pattern of pnl, kind and suffix. "Parcela" with "BB" gives pnlParcelaBB,
  // but the exercise panel of Real is pnlDataExercicio and the payment code panel of Itau has no
  // suffix.
  if (sufixo == QLatin1String("Real") && tipo == QLatin1String("Exercicio")) return QStringLiteral("pnlDataExercicio");
  if (sufixo == QLatin1String("Itau") && tipo == QLatin1String("CodigoPagamento"))
    return QStringLiteral("pnlCodigoPagamento");
  return QStringLiteral("pnl") + tipo + sufixo;
}

void PaineisTributo(EstadoModalidade& e, const char* sufixo, const Tributo& t) {
  const QString s = L(sufixo);
  // Pairs each field with the word its panel name is built from. A panel left at -1 is never
  // named, so a bank needs no panel for kinds its rule does not set.
  const std::pair<const char*, int> p[] = {{"Exercicio", t.exercicio}, {"Parcela", t.parcela},
                                           {"ReceitaBruta", t.receita}, {"OutrasEntidades", t.outras},
                                           {"InscricaoEstadual", t.inscricao}, {"DividaAtiva", t.divida},
                                           {"Honorario", t.honorario}, {"CodigoPagamento", t.codigo},
                                           {"Referencia", t.referencia}, {"TipoServico", t.servico},
                                           {"FGTS", t.fgts}};
  for (const auto& [tipo, v] : p)
    if (v >= 0) e.Mostra(PainelTributo(L(tipo), s), v != 0);
}

// The caption of the exercise label with the format to type ("Exercício (MMAAAA)").
void Exercicio(EstadoModalidade& e, const char* sufixo, const char* formato, bool aspas = false) {
  // With aspas the format stands in quotation marks inside the parentheses: suffix "Real" and
  // format "MMAAAA" give lblExercicioReal the caption Exercício ("MMAAAA").
  const QString f = aspas ? QStringLiteral("\"") + L(formato) + QStringLiteral("\"") : L(formato);
  e.legenda[QStringLiteral("lblExercicio") + L(sufixo)] = QStringLiteral("Exercício (") + f + QStringLiteral(")");
}

void Itens(EstadoModalidade& e, const char* grupo, std::initializer_list<std::pair<int, const char*>> itens) {
  // Sets each item given to whether the row's form is in its list, so an item switches off again
  // when the form changes. Items not given keep their state, and an empty form turns off all those
  // given.
  for (const auto& [i, lista] : itens) e.itens[L(grupo)][i] = Em(e.Forma(), lista);
}

// Selecting an item of a data-aware group writes its value.
void Escolhe(EstadoModalidade& e, const char* grupo, int item, const char* coluna, const char* valor) {
  // The selection is always recorded, but the column is written only while the row is being
  // edited, so showing a row does not change it.
  e.indice[L(grupo)] = item;
  if (e.editando && coluna) e.Grava(L(coluna), L(valor));
}

void Habilita(EstadoModalidade& e, std::initializer_list<const char*> nomes, bool h) {
  for (const char* n : nomes) e.Habilita(L(n), h);
}

void Editaveis(EstadoModalidade& e, std::initializer_list<const char*> nomes, bool h) {
  for (const char* n : nomes) e.Editavel(L(n), h);
}

// ---- Banco do Brasil ----

void RegrasBB(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "pgFormaLancBB";
  // Read through N, so a number 1 and a text "1" both count, and an empty column means no.
  const bool fgts = e.N(QStringLiteral("PAGAMENTO_FGTS")) == 1;
  // Takes its argument by value because it overrides three fields: every tax form that uses it
  // hides the FGTS and service panels and shows the exercise panel, whatever the caller left
  // there.
  auto tributo = [&](Tributo t) {
    SoPaginaVisivel(e, pc, 2);
    Favorecido(e, "pnlFavorecidoBB", "pnlDadosFavorecidoBB", false, false);
    t.fgts = 0;
    t.servico = 0;
    t.exercicio = 1;
    PaineisTributo(e, "BB", t);
  };
  if (Em(f, "01, 02, 03, 04, 05, 10")) {
    SoPaginaVisivel(e, pc, 0);
    Favorecido(e, "pnlFavorecidoBB", "pnlDadosFavorecidoBB", true, true);
  } else if (Em(f, "30, 31")) {
    SoPaginaVisivel(e, pc, 1);
    Favorecido(e, "pnlFavorecidoBB", "pnlDadosFavorecidoBB", true, true);
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  } else if (f == QLatin1String("11")) {
    // SoPaginaVisivel hides the tax page, so it has to run before the FGTS case shows that page
    // again. The slip page stays the active one.
    SoPaginaVisivel(e, pc, 1);
    if (fgts) e.Mostra(QStringLiteral("TabTributoBB"), true);
    Favorecido(e, "pnlFavorecidoBB", "pnlDadosFavorecidoBB", true, false);
    Tributo t;
    // With FGTS only that panel of the tax page is shown; without it all the panels named here are
    // hidden.
    t.fgts = fgts;
    t.exercicio = t.parcela = t.receita = t.outras = t.inscricao = t.divida = t.servico = 0;
    PaineisTributo(e, "BB", t);
    if (!fgts) e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("98"));
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  } else if (Em(f, "16, 17")) {
    Tributo t;
    t.outras = 1;
    t.parcela = t.receita = t.inscricao = t.divida = 0;
    tributo(t);
    Exercicio(e, "BB", f == QLatin1String("16") ? "DDMMAAAA" : "MMAAAA");
  } else if (f == QLatin1String("18")) {
    Tributo t;
    t.receita = t.outras = 1;
    t.parcela = t.inscricao = t.divida = 0;
    tributo(t);
    Exercicio(e, "BB", "MMAAAA");
  } else if (f == QLatin1String("21")) {
    Tributo t;
    t.inscricao = 1;
    t.parcela = t.receita = t.outras = t.divida = 0;
    tributo(t);
    // Written directly because Exercicio closes the parenthesis at the end and could not add the
    // instalment number after it.
    e.legenda[QStringLiteral("lblExercicioBB")] = QStringLiteral("Exercício (MMAAAA) / N° Parcela");
  } else if (Em(f, "22, 23, 24")) {
    Tributo t;
    t.parcela = t.outras = t.inscricao = t.divida = 1;
    t.receita = 0;
    tributo(t);
    Exercicio(e, "BB", "MMAAAA");
  }
  // From here on the settings apply to every form, also to one that matched no branch. Each is
  // written as a condition and not only switched off, so that going from form 10 back to 01
  // enables the bank edit again.
  e.Habilita(QStringLiteral("dbeCodBancoForn"), f != QLatin1String("10"));
  Habilita(e, {"dbeAgenciaFornBB", "dbeDigAgenciaFornBB", "dbeContaFornBB", "dbeDigContaFornBB"}, !Em(f, "02, 10"));
  e.itens[QStringLiteral("rgTipoServicoBB")][0] = f != QLatin1String("05");
  e.Habilita(QStringLiteral("rgTipoServicoDupBB"), !Em(f, "30, 31"));
  e.Mostra(QStringLiteral("pnlTipoServPagBB"), f != QLatin1String("04"));
  e.Mostra(QStringLiteral("ckPagFGTSBB"), f == QLatin1String("11"));
}

// ---- Santander ----

void RegrasSantander(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "pgFormaLancSantander";
  // The text of the combo is preferred; the description stored in the row serves when the combo
  // gave none.
  const QString txt = e.textoCombo.isEmpty() ? e.S(QStringLiteral("DESCRICAO_MODALIDADE")) : e.textoCombo;
  const QString semCodigo = QStringLiteral("Tributos e Impostos SEM código de barras - ") + txt;
  e.ativa[QStringLiteral("PageControl1")] = QStringLiteral("TabSantander");
  auto fav = [&](bool p, bool d) { Favorecido(e, "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander", p, d); };
  // Opens a page and captions it with the form's description, so one page serves several forms
  // under different titles. The caption is stored under the page's own name, looked up in the
  // table by the same index.
  auto abre = [&](int pagina, const QString& legenda) {
    SoPaginaVisivel(e, pc, pagina);
    e.legenda[Pagina(pc, pagina)] = legenda;
  };
  // Collected through the branches and applied once after them: the panel ends up visible for
  // forms 01, 03, 05, 10 and 20, and hidden for all others.
  bool observacao = false;
  if (Em(f, "01, 05, 10, 20, 35")) {
    abre(0, txt);
    fav(true, true);
    // For forms 20 and 35 the FGTS panel keeps the state it had.
    if (Em(f, "01, 05, 10")) e.Mostra(QStringLiteral("pnlFGTSSantander"), false);
    e.Mostra(QStringLiteral("pnlTipoContaSantander"), false);
    e.Mostra(QStringLiteral("pnlCamaraCompensacaoSantander"), false);
    e.Mostra(QStringLiteral("pnlTipoServicoCCSantander"), true);
    observacao = f != QLatin1String("35");
  } else if (f == QLatin1String("03")) {
    abre(0, txt);
    fav(true, true);
    for (const char* p : {"pnlTipoContaSantander", "pnlCamaraCompensacaoSantander", "pnlTipoServicoCCSantander"})
      e.Mostra(L(p), true);
    observacao = true;
  } else if (f == QLatin1String("11")) {
    abre(4, txt);
    fav(true, true);
    e.Faz(QStringLiteral("LayoutTributo:B"));
    e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("98"));
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  } else if (Em(f, "16, 17")) {
    abre(2, semCodigo);
    fav(false, false);
    Tributo t;
    t.fgts = 0;
    t.exercicio = t.outras = t.servico = 1;
    t.parcela = t.receita = t.inscricao = t.divida = 0;
    PaineisTributo(e, "Santander", t);
    Exercicio(e, "Santander", f == QLatin1String("16") ? "DDMMAAAA" : "MMAAAA", true);
    // Forms 16 and 17 share the page and the panels, but the reference can be typed only for 16.
    e.Habilita(QStringLiteral("dbeReferenciaSantander"), f == QLatin1String("16"));
  } else if (f == QLatin1String("18")) {
    abre(2, semCodigo);
    fav(false, false);
    // The FGTS, exercise and service fields stay at -1 here, so those panels keep their state.
    Tributo t;
    t.receita = t.outras = 1;
    t.parcela = t.inscricao = t.divida = 0;
    PaineisTributo(e, "Santander", t);
    Exercicio(e, "Santander", "DDMMAAAA", true);
  } else if (Em(f, "22, 23, 24")) {
    abre(2, semCodigo);
    fav(false, false);
    Tributo t;
    t.parcela = t.inscricao = t.divida = 1;
    t.receita = t.outras = 0;
    PaineisTributo(e, "Santander", t);
    Exercicio(e, "Santander", "MMAAAA", true);
  } else if (Em(f, "25, 26, 27")) {
    abre(3, semCodigo);
    fav(false, false);
  } else if (Em(f, "30, 31")) {
    abre(1, txt);
    fav(true, true);
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  }
  e.Mostra(QStringLiteral("pnlObservacao"), observacao);
  // A title without the column, with a null or with 0 counts as having no payee. The title is read
  // directly because N looks at the payment row.
  const bool semFavorecido = [&] {
    auto it = e.titulo.find(QStringLiteral("CODIGO_FAVORECIDO"));
    return it == e.titulo.end() || it->second.isNull() || it->second.toFloat() == 0;
  }();
  // The supplier's bank can be typed only when neither the form nor the title settles it: form 03
  // enables it without a payee code and locks it with payee 25, and form 01 locks it in both
  // cases.
  Habilita(e, {"dbeCodBancoFornSantander", "psqBancoSantander1"}, f != QLatin1String("01") && semFavorecido);
}

// ---- Itaú and Bradesco CNAB 240 share the tax rows ----

void TributoItauBradesco(EstadoModalidade& e, const char* sufixo) {
  const QString f = e.Forma();
  // All panels but the FGTS one are decided here, so none is left over from the form before. Form
  // 16 shows exercise, other entities, payment code, reference and service, with DDMMAAAA as the
  // format. Form 22 shows exercise, instalment, registration, active debt, fee and service, with
  // MMAAAA.
  Tributo t;
  t.exercicio = 1;
  t.parcela = f == QLatin1String("22");
  t.receita = f == QLatin1String("18");
  t.outras = Em(f, "16, 17, 18");
  t.inscricao = t.divida = t.honorario = f == QLatin1String("22");
  t.codigo = t.referencia = f == QLatin1String("16");
  t.servico = 1;
  PaineisTributo(e, sufixo, t);
  Exercicio(e, sufixo, Em(f, "16, 18") ? "DDMMAAAA" : "MMAAAA");
}

void RegrasItau(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "pgFormaLancItau";
  auto fav = [&](bool p, bool d) { Favorecido(e, "pnlFavorecidoItau", "pnlDadosFavorecidoItau", p, d); };
  if (Em(f, "01, 02, 03, 05, 06, 07, 10, 41, 43, 60")) {
    SoPaginaVisivel(e, pc, 0);
    fav(true, true);
  } else if (Em(f, "13, 19, 28, 30, 31")) {
    SoPaginaVisivel(e, pc, 1);
    fav(true, true);
    // The payer panel belongs to forms 30 and 31 only; 13, 19 and 28 use the same page without it.
    e.Mostra(QStringLiteral("pnlPagadorItau"), Em(f, "30, 31"));
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  } else if (Em(f, "16, 17, 18, 22")) {
    SoPaginaVisivel(e, pc, 2);
    fav(true, false);
    TributoItauBradesco(e, "Itau");
  } else if (Em(f, "25, 27")) {
    SoPaginaVisivel(e, pc, 3);
    fav(true, false);
  } else if (Em(f, "45, 47")) {
    e.Mostra(QLatin1String(pc), true);
    e.Mostra(QStringLiteral("tbPIX"), true);
    for (const char* p : {"TabDupBancariaItau", "TabTributoItau", "TabIpvaItau"}) e.Mostra(L(p), false);
    const bool chave = f == QLatin1String("45");
    // Form 45 opens the key type and the key, form 47 the QR code; the side that is not used is
    // disabled in the same step.
    Habilita(e, {"cxTipoChave", "memoChave"}, chave);
    e.Habilita(QStringLiteral("memoQRCode"), !chave);
    Escolhe(e, "cxDBRG_itau_pix", 2, "FINALIDADE_DOC", "20");
  }
  Habilita(e, {"dbeAgenciaFornItau", "dbeDigAgenciaFornItau", "dbeContaFornItau", "dbeDigContaFornItau"}, !Em(f, "02, 10"));
  // Each line gives an item and the forms it is offered for. Form 60 appears in item 4 alone and
  // form 16 in item 3 alone, while a form in no list, such as 45, turns off all nine items.
  Itens(e, "rgTipoServicoItau",
        {{0, "01, 02, 03, 05, 10, 41"},
         {1, "01, 02, 03, 10, 41"},
         {2, "01, 02, 03, 05, 06, 07, 10, 13, 30, 31, 41, 43"},
         {3, "16, 17, 18, 19, 21, 22, 25, 27, 28, 29"},
         {4, "01, 02, 03, 10, 41, 60"},
         {5, "01, 02, 03, 05, 10, 41"},
         {6, "01, 02, 03, 10, 41"},
         {7, "01, 02, 03, 10, 41"},
         {8, "01, 02, 03, 05, 06, 07, 10, 13, 30, 31, 41, 43"}});
  // Forms 30 and 31 offer the first two items and 19 and 28 the third, so the groups do not
  // overlap.
  Itens(e, "rgTipoServicoDupItau", {{0, "13, 30, 31"}, {1, "13, 30, 31"}, {2, "19, 28"}});
}

// ---- Banco Real ----

void RegrasReal(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "pgFormaLancReal";
  const bool fgts = e.N(QStringLiteral("PAGAMENTO_FGTS")) == 1;
  auto fav = [&](bool p, bool d) { Favorecido(e, "pnlFavorecidoReal", "pnlDadosFavorecidoReal", p, d); };
  // Opens the tax page and hides both payee panels. The argument is used as given, so unlike the
  // BB rule each form has to set the exercise, service and FGTS panels itself.
  auto tributo = [&](const Tributo& t) {
    SoPaginaVisivel(e, pc, 2);
    fav(false, false);
    PaineisTributo(e, "Real", t);
  };
  if (Em(f, "01, 02, 03, 10")) {
    SoPaginaVisivel(e, pc, 0);
    fav(true, true);
    // The same panel that PaineisTributo reaches for the exercise of this bank.
    e.Mostra(QStringLiteral("pnlDataExercicio"), false);
    e.Mostra(QStringLiteral("pnlFGTSReal"), false);
  } else if (Em(f, "20, 41, 43")) {
    SoPaginaVisivel(e, pc, 0);
    fav(true, true);
  } else if (f == QLatin1String("11")) {
    SoPaginaVisivel(e, pc, 1);
    // As in the BB rule, the tax page is shown again only after the slip page has hidden it.
    if (fgts) e.Mostra(QStringLiteral("TabTributoReal"), true);
    fav(true, false);
    Tributo t;
    t.fgts = fgts;
    t.exercicio = t.parcela = t.receita = t.outras = t.inscricao = t.divida = t.servico = 0;
    PaineisTributo(e, "Real", t);
    if (!fgts) e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("98"));
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  } else if (Em(f, "16, 17")) {
    Tributo t;
    t.fgts = 0;
    t.exercicio = t.outras = t.servico = 1;
    t.parcela = t.receita = t.inscricao = t.divida = 0;
    tributo(t);
    Exercicio(e, "Real", f == QLatin1String("16") ? "DDMMAAAA" : "MMAAAA", true);
    e.Habilita(QStringLiteral("dbeReferenciaTributo"), f == QLatin1String("16"));
  } else if (f == QLatin1String("18")) {
    Tributo t;
    // The FGTS field is not set, so that panel keeps its state for form 18.
    t.exercicio = t.receita = t.outras = t.servico = 1;
    t.parcela = t.inscricao = t.divida = 0;
    tributo(t);
    Exercicio(e, "Real", "DDMMAAAA", true);
  } else if (f == QLatin1String("19")) {
    // Form 19 uses the tax page with the service panel alone.
    Tributo t;
    t.fgts = t.exercicio = t.parcela = t.receita = t.outras = t.inscricao = t.divida = 0;
    t.servico = 1;
    tributo(t);
  } else if (Em(f, "22, 23, 24")) {
    Tributo t;
    t.fgts = 0;
    t.exercicio = t.parcela = t.inscricao = t.divida = t.servico = 1;
    t.receita = t.outras = 0;
    tributo(t);
    Exercicio(e, "Real", "MMAAAA", true);
  } else if (Em(f, "25, 26, 27")) {
    SoPaginaVisivel(e, pc, 3);
    fav(false, false);
  } else if (Em(f, "30, 31")) {
    SoPaginaVisivel(e, pc, 1);
    fav(true, true);
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  }
  // Set for every form, so the instalment panel hidden by form 27 comes back with the next one.
  e.Mostra(QStringLiteral("pnlParcelaIpvaReal"), f != QLatin1String("27"));
  Habilita(e, {"dbeCodBancoFornReal", "psqBancoReal1"}, f != QLatin1String("01"));
  Habilita(e, {"dbeContaFornReal", "dbeDigContaFornReal"}, !Em(f, "02, 10"));
  e.Habilita(QStringLiteral("rgTipoServicoDupReal"), !Em(f, "30, 31"));
  e.Mostra(QStringLiteral("ckPagFGTSReal"), f == QLatin1String("11"));
}

// ---- Unibanco ----

void RegrasUnibanco(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "pgFormaLancUnb";
  auto fav = [&](bool p, bool d) { Favorecido(e, "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb", p, d); };
  if (Em(f, "01, 02, 03, 04")) {
    SoPaginaVisivel(e, pc, 0);
    fav(true, true);
  } else if (Em(f, "30, 31")) {
    SoPaginaVisivel(e, pc, 1);
    fav(true, true);
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  } else if (Em(f, "05, 06, 07")) {
    SoPaginaVisivel(e, pc, 2);
    fav(true, false);
    // In this bank 05, 06 and 07 are the tax forms, while in other rules 05 belongs to the credit
    // page. Only 05 shows the gross revenue panel.
    Tributo t;
    t.fgts = t.parcela = t.inscricao = t.divida = 0;
    t.exercicio = t.outras = t.servico = 1;
    t.receita = f == QLatin1String("05");
    PaineisTributo(e, "Unb", t);
    e.Mostra(QStringLiteral("pnlTipoDocumentoTribUnb"), f == QLatin1String("07"));
    // The year comes first in this bank's format: AAAAMM for form 07 and AAAAMMDD for 05 and 06.
    Exercicio(e, "Unb", f == QLatin1String("07") ? "AAAAMM" : "AAAAMMDD");
    e.Habilita(QStringLiteral("dbeReferenciaUnb"), f != QLatin1String("05"));
  }
  // Repeated outside the branches so that the panel is also hidden when the form is not a tax.
  e.Mostra(QStringLiteral("pnlReceitaBrutaUnb"), f == QLatin1String("05"));
  e.Mostra(QStringLiteral("psqCodPagGPSUnb"), f == QLatin1String("07"));
  e.itens[QStringLiteral("rgCamaraCompensacaoUnb")][2] = f == QLatin1String("01");
  // Items 0 to 3 go with forms 01 and 02, items 4 and 5 with 04 or with no form yet. Form 03 turns
  // off all six.
  for (int i = 0; i < 4; ++i) e.itens[QStringLiteral("rgTipoServicoUnb")][i] = Em(f, "01, 02");
  for (int i = 4; i < 6; ++i) e.itens[QStringLiteral("rgTipoServicoUnb")][i] = f.isEmpty() || f == QLatin1String("04");
}

// ---- Citibank ----

void RegrasCitibank(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "pgFormaLancCtb";
  // This bank's forms have three digits, and Em compares whole codes, so "71" matches nothing.
  if (Em(f, "071, 072, 073, 083")) {
    SoPaginaVisivel(e, pc, 0);
    Favorecido(e, "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb", true, true);
  } else if (f == QLatin1String("081")) {
    SoPaginaVisivel(e, pc, 1);
    Favorecido(e, "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb", true, true);
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  }
  e.Mostra(QStringLiteral("pnlFilialCCCtb"), f == QLatin1String("073"));
  // Asked after the page has been chosen, so that the request is made only when the credit page is
  // visible; after form 081 it is not.
  if (e.Visivel(QStringLiteral("TabCreditoCCCtb"))) e.Faz(QStringLiteral("Sai:dbeFilialCitiBank"));
}

// ---- Bradesco CNAB 240 ----

void RegrasBradescoCnab(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "pgFormaLancBradesco";
  auto fav = [&](bool p, bool d) { Favorecido(e, "pnlFavorecidoBradesco", "pnlDadosFavorecidoBradesco", p, d); };
  if (Em(f, "01, 02, 03, 04, 05, 10, 41, 43")) {
    SoPaginaVisivel(e, pc, 0);
    fav(true, true);
  } else if (f == QLatin1String("11")) {
    // Page 4 holds the bills and taxes with a bar code. Form 11 also asks for the bar-code layout,
    // but not for MontaCamposBoleto as the slip forms do.
    SoPaginaVisivel(e, pc, 4);
    fav(true, true);
    e.Faz(QStringLiteral("LayoutTributo:B"));
  } else if (Em(f, "19, 30, 31")) {
    SoPaginaVisivel(e, pc, 1);
    fav(true, true);
    e.Faz(QStringLiteral("MontaCamposBoleto"));
  } else if (Em(f, "16, 17, 18, 22")) {
    SoPaginaVisivel(e, pc, 2);
    fav(true, false);
    TributoItauBradesco(e, "Bradesco");
  } else if (Em(f, "25, 27")) {
    SoPaginaVisivel(e, pc, 3);
    fav(true, false);
  } else if (Em(f, "45, 47")) {
    // ConfiguraFormaLancamento has hidden the Pix page before this rule, so it must be shown here
    // every time.
    SoPaginaVisivel(e, pc, 5);
    const bool chave = f == QLatin1String("45");
    // As for Itaú, 45 pays by key and 47 by QR code, and only the controls of the chosen one are
    // enabled.
    Habilita(e, {"cxDBRG_tipo_chave_pix", "DBM_chave_pix"}, chave);
    e.Habilita(QStringLiteral("DBM_pix_qrcode"), !chave);
    Escolhe(e, "cxDBRG_tipo_do_pagamento", 0, "FINALIDADE_DOC", "01");
  }
  Habilita(e, {"dbAgFornBradesco", "dbDigAgFornBradesco", "dbContaFornBradesco", "dbDigContaFornBradesco"},
           !Em(f, "02, 10"));
  // Form 04 appears only in item 4 and form 19 only in item 3; the Pix forms are in no list, so
  // every item is off for them.
  Itens(e, "rgTipoServicoBradesco",
        {{0, "01, 02, 03, 05, 10, 41"},
         {1, "01, 02, 03, 10, 41"},
         {2, "01, 02, 03, 05, 10, 30, 31, 41, 43"},
         {3, "16, 17, 18, 19, 21, 22, 25, 27"},
         {4, "01, 02, 03, 10, 41, 04"},
         {5, "01, 02, 03, 05, 10, 41"},
         {6, "01, 02, 03, 10, 41"},
         {7, "01, 02, 03, 10, 41"},
         {8, "01, 02, 03, 05, 06, 10, 30, 31, 41, 43"}});
  Itens(e, "rgTipoServicoDupBradesco", {{0, "30, 31"}, {1, "13, 30, 31"}, {2, "19, 28"}});
}

// ---- Bradesco Pagfor ----

void RegrasPagfor(EstadoModalidade& e) {
  const QString f = e.Forma();
  const char* pc = "PageControl2";
  // A null caption leaves the page's title as it is, which suits a page used by one form only.
  auto abre = [&](int pagina, const char* legenda) {
    SoPaginaVisivel(e, pc, pagina);
    if (legenda) e.legenda[Pagina(pc, pagina)] = L(legenda);
  };
  if (f == QLatin1String("01")) {
    abre(0, "Crédito em Conta Corrente");
    // Only a new row gets the default, so a document type already stored is not overwritten when
    // the row is shown.
    if (e.novo) e.Grava(QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("05"));
  } else if (f == QLatin1String("02")) {
    abre(3, nullptr);
  } else if (f == QLatin1String("03")) {
    abre(1, "DOC - Documento de Ordem de Crédito");
  } else if (f == QLatin1String("05")) {
    abre(0, "Crédito em Conta Corrente Real Time");
  } else if (f == QLatin1String("07")) {
    abre(1, "TED CIP");
    if (e.novo) e.Grava(QStringLiteral("CAMPO_LIVRE"), QStringLiteral("C"));
  } else if (f == QLatin1String("08")) {
    abre(1, "TED STR");
  } else if (f == QLatin1String("31")) {
    e.Mostra(QLatin1String(pc), true);
    for (int i : {0, 1, 3}) e.Mostra(Pagina(pc, i), false);
    e.Mostra(Pagina(pc, 2), true);
  } else if (f == QLatin1String("30")) {
    abre(4, "Rastreamento de Titulos (DDA)");
    const double b = e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    // The panel is for a supplier's bank other than 237: bank 341 shows it, while 237 or an empty
    // column hides it. The test for empty is needed because N gives 0 there, which also differs
    // from 237.
    e.Mostra(QStringLiteral("Panel14"), !e.Vazio(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) && b != 237);
  }
}

// ---- Defaults of payee, payer and drawer (every bank) ----

rtl::Variant T(const EstadoModalidade& e, const char* c) {
  // The same as Coluna, but for the title: a column it does not have reads as null.
  auto it = e.titulo.find(L(c));
  return it == e.titulo.end() ? rtl::Variant() : it->second;
}

QString PainelNomeFavorecido(const EstadoModalidade& e) {
  // The panel or tab on which this bank shows the payee's name, used by step 6 of
  // DefaultsFavorecido. A bank not listed gives an empty name, which that step takes as nothing to
  // check, and so it keeps the column.
  switch (e.banco) {
    case 341: return QStringLiteral("pnlFavorecidoItau");
    case 237: return e.leiaute == QLatin1String("CNAB 240") ? QStringLiteral("pnlDadosFavorecidoBradesco")
                                                             : QStringLiteral("TabBradesco");
    case 1: return QStringLiteral("pnlFavorecidoBB");
    case 33: return QStringLiteral("pnlFavorecidoSantander");
    case 41: return QStringLiteral("PnlBanrisulFavorecido");
    case 422: return QStringLiteral("PnlSafraFavorecido");
    case 356: return QStringLiteral("pnlFavorecidoReal");
    case 409: return QStringLiteral("pnlFavorecidoUnb");
    case 745: return QStringLiteral("pnlFavorecidoCtb");
    case 399: return QStringLiteral("TabHSBC");
    case 637: return QStringLiteral("pnlSofisaFavorecido");
    case 756: return QStringLiteral("PnlFavorecidoCPF_CNPJSicoob");
  }
  return {};
}

QString PainelDadosFavorecido(const EstadoModalidade& e) {
  // The counterpart for the payee's tax number, used by step 7. Several banks show both on the
  // same panel, so the two functions give the same name for them.
  switch (e.banco) {
    case 399: return QStringLiteral("TabHSBC");
    case 237: return e.leiaute == QLatin1String("CNAB 240") ? QStringLiteral("pnlDadosFavorecidoBradesco")
                                                             : QStringLiteral("TabBradesco");
    case 1: return QStringLiteral("pnlDadosFavorecidoBB");
    case 33: return QStringLiteral("pnlDadosFavorecidoSantander");
    case 41: return QStringLiteral("PnlBanrisulFavorecido");
    case 422: return QStringLiteral("PnlSafraFavorecido");
    case 356: return QStringLiteral("pnlDadosFavorecidoReal");
    case 409: return QStringLiteral("pnlDadosFavorecidoUnb");
    case 341: return QStringLiteral("pnlDadosFavorecidoItau");
    case 745: return QStringLiteral("pnlDadosFavorecidoCtb");
    case 637: return QStringLiteral("pnlSofisaFavorecido");
    case 756: return QStringLiteral("PnlFavorecidoCPF_CNPJSicoob");
  }
  return {};
}

bool AlgumVisivel(const EstadoModalidade& e, std::initializer_list<const char*> nomes) {
  // Stops at the first visible name. A name without a recorded state counts as visible, so the
  // answer relies on the rules and the window having recorded the panels listed.
  for (const char* n : nomes)
    if (e.Visivel(L(n))) return true;
  return false;
}

// The order of the steps counts. Steps 1 and 3 take the supplier's data for empty columns, 2 and 4
// copy the payee to the drawer, 5 replaces the payee by the title's own, and 6 and 7 clear what
// the bank's panels do not show. Steps 1, 3, 5, 6 and 7 touch new rows only.
void DefaultsFavorecido(EstadoModalidade& e) {
  // 1. The supplier's name as the payee's.
  if (e.novo && e.Vazio(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")) &&
      AlgumVisivel(e, {"pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal", "pnlFavorecidoSantander",
                       "pnlFavorecidoUnb", "pnlFavorecidoCtb", "TabBradesco", "TabBradescoCNAB240", "TabHSBC",
                       "PnlFavorecidoSicoob"}))
    e.Grava(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), T(e, "RAZAO_SOCIAL_FORNECEDOR"));
  // 2. Payer and drawer.
  if (e.Visivel(QStringLiteral("pnlFavorecidoItau"))) {
    // The callback may be unset; the payer is then left empty, while the drawer is still filled.
    const auto empresa = e.empresaLocal ? e.empresaLocal() : std::nullopt;
    // Reads the payee's name after step 1, so it sees a name written just above.
    e.GravaSeVazio(QStringLiteral("RAZAO_SOCIAL_SACADOR"), e.Coluna(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")));
    // The name alone decides: when it is empty, name, person type and tax number are written
    // together so that they belong to the same company.
    if (empresa && e.Vazio(QStringLiteral("RAZAO_SOCIAL_PAGADOR"))) {
      e.Grava(QStringLiteral("RAZAO_SOCIAL_PAGADOR"), empresa->razao_social);
      e.Grava(QStringLiteral("TIPO_PESSOA_PAGADOR"), empresa->tipo_pessoa);
      e.Grava(QStringLiteral("CNPJ_CPF_PAGADOR"), empresa->cgc);
    }
  }
  // 3. The supplier's tax number.
  if (e.novo && e.Vazio(QStringLiteral("CNPJ_CPF_FAVORECIDO")) &&
      AlgumVisivel(e, {"TabHSBC", "TabBradesco", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal",
                       "pnlDadosFavorecidoUnb", "pnlDadosFavorecidoCtb", "pnlFavorecidoSantander",
                       "pnlFavorecidoBradesco", "PnlFavorecidoSicoob"})) {
    e.Grava(QStringLiteral("TIPO_PESSOA_FAVORECIDO"), T(e, "TIPO_PESSOA_FORNECEDOR"));
    e.Grava(QStringLiteral("CNPJ_CPF_FAVORECIDO"), T(e, "CGC_FORNECEDOR"));
  }
  // 4.
  if (e.Visivel(QStringLiteral("pnlFavorecidoItau")) && e.Vazio(QStringLiteral("CNPJ_CPF_SACADOR"))) {
    // Runs ahead of step 5, so the drawer receives the payee as it stands before the title's payee
    // replaces it. Type and number are copied together, decided by the number.
    e.Grava(QStringLiteral("TIPO_PESSOA_SACADOR"), e.Coluna(QStringLiteral("TIPO_PESSOA_FAVORECIDO")));
    e.Grava(QStringLiteral("CNPJ_CPF_SACADOR"), e.Coluna(QStringLiteral("CNPJ_CPF_FAVORECIDO")));
  }
  // 5. The title's payee and its account.
  const rtl::Variant fav = T(e, "CODIGO_FAVORECIDO");
  // A code of 0 means the title has no payee, the same as null. Otherwise the values of steps 1
  // and 3 are overwritten without a test for empty.
  if (e.novo && !fav.isNull() && fav.toFloat() != 0) {
    e.Grava(QStringLiteral("TIPO_PESSOA_FAVORECIDO"), T(e, "TIPO_PESSOA_FORNECEDOR"));
    e.Grava(QStringLiteral("CNPJ_CPF_FAVORECIDO"), T(e, "CGC_FAVORECIDO"));
    e.Grava(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), T(e, "CODIGO_BANCO_FAVORECIDO_CCE"));
    e.Grava(QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), T(e, "AGENCIA_FAVORECIDO_CCE"));
    e.Grava(QStringLiteral("CONTA_CORRENTE_FORNECEDOR"), T(e, "CONTA_FAVORECIDO_CCE"));
    e.Grava(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), T(e, "DIGITO_AGENCIA_CCE"));
    e.Grava(QStringLiteral("DIGITO_CONTA_FORNECEDOR"), T(e, "DIGITO_CONTA_FAVORECIDO_CCE"));
    e.Grava(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), T(e, "RAZAO_FAVORECIDO"));
  }
  // 6 and 7. What the bank's hidden panels cannot show is not kept on a new row.
  const QString nome = PainelNomeFavorecido(e), dados = PainelDadosFavorecido(e);
  // The visibility is the one the bank's rule has just set. For bank 1 with form 16,
  // pnlFavorecidoBB and pnlDadosFavorecidoBB are hidden, so a new row loses the name and the tax
  // number even if step 5 has just written them.
  if (e.novo && !e.Vazio(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")) && !nome.isEmpty() && !e.Visivel(nome))
    e.Limpa(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"));
  if (e.novo && !e.Vazio(QStringLiteral("CNPJ_CPF_FAVORECIDO")) && !dados.isEmpty() && !e.Visivel(dados)) {
    e.Limpa(QStringLiteral("TIPO_PESSOA_FAVORECIDO"));
    e.Limpa(QStringLiteral("CNPJ_CPF_FAVORECIDO"));
  }
}

// ---- The four banks with lookup choosers ----

constexpr std::initializer_list<const char*> kBoleto = {
    "CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
    "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"};
// These lists name columns that are cleared together. Several banks share them, so a column added
// to one is cleared by every rule that uses that list.
constexpr std::initializer_list<const char*> kFgts = {"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL"};
constexpr std::initializer_list<const char*> kTributo = {
    "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
    "NOME_CONTRIBUINTE", "EXERCICIO", "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS",
    "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"};
// The supplier's account, cleared for Pix payments that are addressed by a key.
constexpr std::initializer_list<const char*> kConta = {
    "CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
    "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"};
// The columns of kBoleto without CODIGO_BARRA_BOLETO, for the Pix rules, which do not clear the
// bar code.
constexpr std::initializer_list<const char*> kBlocosDatas = {
    "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4",
    "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"};

// The control names of one of the four banks.
struct Banco4 {
  // Must be a control of the table in Abas, since the pages are looked up by this name.
  const char* pc;
  const char* favorecido;
  const char* camara;
  // Null for Safra, which has no such chooser; its rule never calls AbreContas4, the one place
  // that reads it.
  const char* layout;
  const char* bancoCredito;   // supplier bank of the credit sub-tab
  const char* bancoBoleto;    // supplier bank of the slip sub-tab
  const char* codBarra;       // the slip sub-tab's bar-code edit
  const char* lblBanco;       // the slip sub-tab's bank name label
  const char* lblTipoCodBar;  // the slip sub-tab's bar-code type description label
  const char* sufixo;         // of the tax sub-tab's controls
};

const Banco4 kBanrisul = {"pgcBanrisulTipoDocumentos", "PnlBanrisulFavorecido", "rgpBanrisulCamaraCompensacao",
                          "rgpBanrisulTipoLayout", "edtBanrisulBancoFornecedor", "edtBanrisulBancoFornecedorTT",
                          "edtBanrisulCodBarraTT", "LblBancoFornBanrisul", "lblDescTipoCodBarBanrisul", "Banrisul"};
const Banco4 kSafra = {"pgcSafraTipoDocumentos", "PnlSafraFavorecido", "rgpSafraCamaraCompensacao", nullptr,
                       "edtSafraBancoFornecedor", "edtSafraBancoFornecedorTT", "edtSafraCodBarraTT",
                       "LblBancoFornSafra", "lblDescTipoCodBarSafra", "Safra"};
const Banco4 kSofisa = {"pgcSofisaTipoDocumentos", "pnlSofisaFavorecido", "rgpSofisaCamaraCompensacao",
                        "rgpSofisaTipoLayout", "edtSofisaBancoFornecedor", "edtSofisaBancoFornecedorTT",
                        "edtSofisaCodBarraTT", "LblBancoFornSofisa", "lblDescTipoCodBarSofisa", "Sofisa"};
const Banco4 kSicoob = {"PgCSicoob", "PnlFavorecidoCPF_CNPJSicoob", "cxDBRadioGroup28", "RdGTipoLayoutTributosSicoob",
                        "DBEdit156", "DBEdtCodBancoFornSicoob", "EdtCodBarraSicoob", "LblBancoFornSicoob",
                        "lblDescTipoCodBarSicoob", "Sicoob"};

void InicioRegra(EstadoModalidade& e, const Banco4& b) {
  // Everything is hidden first because AbrePagina only shows. A form that matches no branch of the
  // bank's rule therefore leaves the whole control hidden.
  EscondeTudo(e, b.pc);
  // Shown for every form at the start; AbreTributo4 hides it again for taxes, so it has to come
  // before.
  e.Mostra(L(b.favorecido), true);
}

void AbreBoleto4(EstadoModalidade& e, const Banco4& b) {
  // Page 1 is the slip page in all four banks; their rows in Abas must keep it there.
  AbrePagina(e, b.pc, Pagina(b.pc, 1));
  e.Faz(QStringLiteral("MontaCamposBoleto"));
  // Requested only for a filled bank column, so that an empty one starts no lookup for the bank's
  // name.
  if (!e.Vazio(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))) e.Faz(QStringLiteral("Sai:") + L(b.bancoBoleto));
}

void AbreContas4(EstadoModalidade& e, const Banco4& b) {
  // Page 2 is the one for bills and taxes with a bar code in Banrisul, Sofisa and Sicoob. Safra
  // has two pages only, so this must not be called for it.
  AbrePagina(e, b.pc, Pagina(b.pc, 2));
  // Item 1 asks for layout L; item 0 and no selection, which reads as -1, both ask for B.
  e.Faz(e.Indice(L(b.layout)) == 1 ? QStringLiteral("LayoutTributo:L") : QStringLiteral("LayoutTributo:B"));
}

// The tax sub-tab of Banrisul, Sofisa and Sicoob.
void AbreTributo4(EstadoModalidade& e, const Banco4& b, const QString& pagina) {
  AbrePagina(e, b.pc, pagina);
  const QString s = L(b.sufixo);
  const QString f = e.Forma();
  // Reference and payment code are shown for form 16 only; LimpaTributo empties their columns for
  // the other forms.
  e.Mostra(QStringLiteral("pnlReferencia") + s, f == QLatin1String("16"));
  e.Mostra(QStringLiteral("pnlCodigoPagamento") + s, f == QLatin1String("16"));
  e.Mostra(L(b.favorecido), false);
  const bool dia = Em(f, "16, 18");
  e.legenda[QStringLiteral("lblExercicio") + s] = dia ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)");
  // The length follows the format in the caption: 8 characters for DDMMAAAA with forms 16 and 18,
  // and 6 for MMAAAA with the rest.
  e.tamanho[QStringLiteral("dbeExercicio") + s] = dia ? 8 : 6;
}

// Credit rows of Sofisa and Sicoob: the clearing code follows the form while editing.
void CreditoCamara(EstadoModalidade& e, const Banco4& b, const char* fixos) {
  const QString f = e.Forma();
  e.Habilita(L(b.camara), true);
  if (e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) > 0) e.Faz(QStringLiteral("Sai:") + L(b.bancoCredito));
  // For the forms in fixos the code follows from the form and the chooser is locked: 03 writes 700
  // and the others 018. The remaining forms leave the chooser open and the code empty.
  if (Contido(f, fixos)) {
    e.Habilita(L(b.camara), false);
    // New rows are left out because the clearing rule that follows writes their code in
    // LimpaCredito.
    if (e.editando && !e.novo)
      e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), f == QLatin1String("03") ? QStringLiteral("700") : QStringLiteral("018"));
  } else {
    e.Limpa(QStringLiteral("CODIGO_COMPENSACAO"));
  }
}

// The common start of the clearing rules; false when the row is not new.
bool InicioLimpa(EstadoModalidade& e) {
  if (!e.novo) return false;
  // Starting values for a new row. The contributor type lasts only for the tax forms, since
  // LimpaCredito and LimpaBoleto clear it again with kTributo.
  e.Grava(QStringLiteral("TIPO_PESSOA_FAVORECIDO"), QStringLiteral("F"));
  e.Grava(QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("2"));
  // A filled column that reads as zero, such as "0" or "000", is no bank number and is emptied.
  // Later tests with Vazio then see it as missing.
  if (!e.Vazio(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) && e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) == 0)
    e.Limpa(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
  return true;
}

void EsvaziaRotulos(EstadoModalidade& e, const Banco4& b) {
  e.texto[L(b.lblBanco)] = QString();
  e.texto[L(b.lblTipoCodBar)] = QString();
}

// Credit forms of Banrisul, Sofisa and Sicoob (steps 1 to 7).
void LimpaCredito(EstadoModalidade& e, const Banco4& b, const char* teste, const char* fixos, bool soSeVazio) {
  // teste lists the forms after which the bar-code type may stay, fixos those whose clearing code
  // follows from the form, and soSeVazio tells whether defaults spare columns already filled.
  const QString f = e.Forma();
  e.Habilita(L(b.camara), true);
  e.Limpa(kBoleto);
  e.Limpa(kFgts);
  e.Limpa(kTributo);
  e.Limpa({"VALOR_DOCUMENTO", "INDICATIVO_FORMA_PAGAMENTO"});
  e.texto[L(b.codBarra)] = QString();
  // vModalidade is the form handled the last time. For Sofisa, going from 30 to 01 clears the
  // bar-code type because 30 is not in teste; from 03 to 01 it stays. On the first run the text is
  // empty and nothing is cleared.
  if (!e.vModalidade.isEmpty() && !Contido(e.vModalidade, teste)) {
    e.Limpa(QStringLiteral("ID_TIPO_CODBAR"));
    EsvaziaRotulos(e, b);
  }
  e.Faz(QStringLiteral("FechaGrid"));
  const std::pair<const char*, const char*> padroes[] = {
      {"FINALIDADE_TED", "5"}, {"FINALIDADE_DOC", "20"}, {"COMP_TIPO_SERVICO", "01"}};
  for (const auto& [c, v] : padroes) {
    // Banrisul keeps values the row already has; Sofisa and Sicoob write the defaults each time.
    if (soSeVazio) e.GravaSeVazio(L(c), L(v));
    else e.Grava(L(c), L(v));
  }
  if (e.S(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO")).trimmed().isEmpty())
    e.Grava(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO"), QStringLiteral("01"));
  // The same codes as in CreditoCamara, here for new rows. In the Banrisul list form 10 is fixed
  // too and gets 018.
  if (Contido(f, fixos)) {
    e.Habilita(L(b.camara), false);
    e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), f == QLatin1String("03") ? QStringLiteral("700") : QStringLiteral("018"));
  } else {
    e.Limpa(QStringLiteral("CODIGO_COMPENSACAO"));
  }
  // Stored last, because the comparison above needs the previous form.
  e.vModalidade = f;
}

void LimpaBoleto(EstadoModalidade& e, const Banco4& b, bool safra) {
  e.Limpa({"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"});
  // For Safra the column is kept, because its caller has just written 01 there.
  if (!safra) e.Limpa(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO"));
  e.Limpa(kFgts);
  e.Limpa(kTributo);
  e.Limpa(kBoleto);
  // Safra leaves the document purpose empty and drops the bar-code type with its labels; the other
  // three banks get purpose 3 and keep the type.
  if (safra) {
    e.Limpa({"FINALIDADE_DOC", "ID_TIPO_CODBAR"});
    EsvaziaRotulos(e, b);
  } else {
    e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("3"));
  }
  e.vModalidade = e.Forma();
}

void LimpaTributo(EstadoModalidade& e, const Banco4& b) {
  e.Limpa({"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "INDICATIVO_FORMA_PAGAMENTO"});
  e.Limpa(kBoleto);
  e.Limpa({"ID_TIPO_CODBAR", "VALOR_DOCUMENTO"});
  e.texto[L(b.codBarra)] = QString();
  EsvaziaRotulos(e, b);
  e.Faz(QStringLiteral("FechaGrid"));
  // The columns whose panels only form 16 shows are emptied for the others. The rest of kTributo
  // stays, so data typed for one tax form survives a change to another.
  if (e.Forma() != QLatin1String("16"))
    e.Limpa({"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS",
             "DESCRICAO_PARAMETRO_PAG_INSS"});
  e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("3"));
  e.vModalidade = e.Forma();
}

}  // namespace

void TipoChaveBanrisulClick(EstadoModalidade& e) {
  // A key type from 01 to 04 identifies the account by itself, so bank, branch and account become
  // read-only and the bank button is disabled. With the key type disabled or empty they can be
  // typed. The enabled state comes from the current run, so callers must set it before this call.
  const bool chave = e.Habilitado(QStringLiteral("ckb_Banrisul_tipo_chave_pix")) &&
                     Em(e.S(QStringLiteral("TIPO_CHAVE")), "01, 02, 03, 04");
  Editaveis(e,
            {"edtBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
             "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor"},
            !chave);
  e.Habilita(QStringLiteral("btnBanrisulBancoFornecedor"), !chave);
}

void RegrasModalidadeBanrisul(EstadoModalidade& e) {
  const Banco4& b = kBanrisul;
  const QString f = e.Forma();
  InicioRegra(e, b);
  // Cleared before any branch, so the clearing rule that runs next can learn the earlier key type
  // only from indiceAntes.
  if (e.novo) e.Limpa({"CODIGO_COMPENSACAO", "TIPO_CHAVE"});
  if (Contido(f, "01, 03, 05, 10, 41, 43, 45")) {
    AbrePagina(e, b.pc, Pagina(b.pc, 0));
    e.Habilita(L(b.camara), true);
    // Pix is switched off and the account opened for every credit form first; the branch for 45
    // then turns Pix on. This way nothing of form 45 remains after a change to another one.
    Habilita(e, {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"}, false);
    e.Editavel(QStringLiteral("edt_Banrisul_chave_pix"), false);
    Editaveis(e,
              {"edtBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
               "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor"},
              true);
    e.Habilita(QStringLiteral("btnBanrisulBancoFornecedor"), true);
    if (e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) > 0) e.Faz(QStringLiteral("Sai:edtBanrisulBancoFornecedor"));
    // Forms 01 and 10 keep the clearing chooser open; the others here have it locked.
    if (Contido(f, "03, 05, 41, 43, 45")) e.Habilita(L(b.camara), false);
    if (Contido(f, "01, 03, 05, 41, 43")) {
      // Only a row being edited gets a code: 03 and 05 get 700, 41 and 43 get 018, and 01 gets
      // none.
      if (e.editando) {
        if (Contido(f, "03, 05")) e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("700"));
        else if (Contido(f, "41, 43")) e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("018"));
      }
    } else if (f == QLatin1String("45")) {
      Habilita(e, {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"}, true);
      e.Editavel(QStringLiteral("edt_Banrisul_chave_pix"), true);
      if (e.editando) e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("009"));
    }
    // Last, because it reads whether the key type was enabled above and may lock the account edits
    // that were opened before.
    TipoChaveBanrisulClick(e);
  } else if (Contido(f, "20, 30, 31")) {
    AbreBoleto4(e, b);
  } else if (f == QLatin1String("11")) {
    AbreContas4(e, b);
  } else if (Contido(f, "16, 17, 18")) {
    AbreTributo4(e, b, Pagina(b.pc, 3));
  }
}

void LimpaCamposModalidadeBanrisul(EstadoModalidade& e) {
  if (!InicioLimpa(e)) return;
  const Banco4& b = kBanrisul;
  const QString f = e.Forma();
  // The key type the user had chosen before the bank rule cleared the column.
  const int tipoAntes = e.indiceAntes.count(QStringLiteral("ckb_Banrisul_tipo_chave_pix"))
                            ? e.indiceAntes.at(QStringLiteral("ckb_Banrisul_tipo_chave_pix"))
                            : -1;
  if (Contido(f, "01, 03, 10, 41, 43, 45")) {
    LimpaCredito(e, b, "01, 10, 03, 41, 43, 45", "03, 41, 43, 10", true);
    if (f == QLatin1String("45")) {
      // Written after LimpaCredito, which has just cleared the code because 45 is not among its
      // fixed forms.
      e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("009"));
      // Items 0 to 3 are the key types. If one was chosen, account, type and key are dropped so
      // that the supplier's can take their place; with -1 the account typed by the user stays.
      if (tipoAntes >= 0 && tipoAntes <= 3) {
        e.Limpa(kConta);
        e.Limpa({"TIPO_CHAVE", "CHAVE_PIX"});
      }
      e.Limpa(QStringLiteral("PIX_QRCODE"));
      e.Limpa(kBlocosDatas);
      // The supplier's key and type fill only empty columns, and only when the callback is set.
      if (e.fornecedor) {
        if (e.Vazio(QStringLiteral("CHAVE_PIX"))) e.Grava(QStringLiteral("CHAVE_PIX"), e.fornecedor(QStringLiteral("CHAVE_PIX")));
        if (e.Vazio(QStringLiteral("TIPO_CHAVE"))) e.Grava(QStringLiteral("TIPO_CHAVE"), e.fornecedor(QStringLiteral("TIPO_CHAVE")));
      }
      // Repeated because the key type may have been filled since the bank's rule checked it, which
      // changes whether the account can be typed.
      TipoChaveBanrisulClick(e);
    }
  } else if (Contido(f, "20, 30, 31")) {
    LimpaBoleto(e, b, false);
  } else if (Contido(f, "16, 17, 18")) {
    LimpaTributo(e, b);
  }
}

void RegrasModalidadeSafra(EstadoModalidade& e) {
  const Banco4& b = kSafra;
  const QString f = e.Forma();
  InicioRegra(e, b);
  if (e.novo) e.Limpa({"CODIGO_COMPENSACAO", "TIPO_CHAVE"});
  // Safra's forms are letters and not numbers.
  if (Contido(f, "CC, DOC, TED, CHQ")) {
    AbrePagina(e, b.pc, Pagina(b.pc, 0));
    const bool chq = f == QLatin1String("CHQ");
    e.Mostra(QStringLiteral("pnlSafraCamaraCompensacao"), !chq);
    if (!chq) {
      e.legenda[QStringLiteral("tabSafraContaCorrente")] = QStringLiteral("DOC / TED / Crédito em Conta");
      // The form selects the clearing item by itself: DOC item 0 with code 01, TED item 1 with 02,
      // CC item 2 with 03. The chooser is therefore locked afterwards and only displays the
      // choice.
      if (f == QLatin1String("DOC")) Escolhe(e, "rgpSafraCamaraCompensacao", 0, "CODIGO_COMPENSACAO", "01");
      else if (f == QLatin1String("TED")) Escolhe(e, "rgpSafraCamaraCompensacao", 1, "CODIGO_COMPENSACAO", "02");
      else Escolhe(e, "rgpSafraCamaraCompensacao", 2, "CODIGO_COMPENSACAO", "03");
      e.Habilita(L(b.camara), false);
    } else {
      e.legenda[QStringLiteral("tabSafraContaCorrente")] = QStringLiteral("Cheque Administrativo");
    }
    Editaveis(e,
              {"edtSafraBancoFornecedor", "edtSafraAgenciaFornecedor", "edtSafraDigitoAgenciaFornecedor",
               "edtSafraContaCorrenteFornecedor", "edtSafraDigitoContaCorrenteFornecedor"},
              true);
    e.Habilita(QStringLiteral("btnSafraBancoFornecedor"), true);
    if (e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) > 0) e.Faz(QStringLiteral("Sai:edtSafraBancoFornecedor"));
    // Set on every run for credit forms, while the slip branch below writes the type only when it
    // is empty.
    Escolhe(e, "rgSafraTipoDocumento", 5, "TIPO_DOCUMENTO", "OUT");
    e.indice[QStringLiteral("rgSafraCodigoOcorrencia")] = 0;
  } else if (Contido(f, "CAB, COB")) {
    AbreBoleto4(e, b);
    e.legenda[QStringLiteral("tabSafraTitulo")] = QStringLiteral("Liquidação de cobrança");
    if (e.Vazio(QStringLiteral("TIPO_DOCUMENTO"))) Escolhe(e, "rgSafraTipoDocumentoTT", 5, "TIPO_DOCUMENTO", "OUT");
    // An occurrence already chosen is kept; only a group without a selection, which reads as -1,
    // gets the first item.
    if (e.Indice(QStringLiteral("rgSafraCodigoOcorrenciaTT")) < 0) e.indice[QStringLiteral("rgSafraCodigoOcorrenciaTT")] = 0;
  }
}

void LimpaCamposModalidadeSafra(EstadoModalidade& e) {
  if (!InicioLimpa(e)) return;
  const Banco4& b = kSafra;
  const QString f = e.Forma();
  // Written before the branches for every form; LimpaBoleto is told that this is Safra so that it
  // does not clear the column again.
  e.Grava(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO"), QStringLiteral("01"));
  e.Grava(QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("OUT"));
  if (Contido(f, "CC, DOC, TED, CHQ")) {
    e.Limpa(kBoleto);
    e.Limpa(kFgts);
    e.Limpa(kTributo);
    // CODIGO_COMPENSACAO is not cleared here, because RegrasModalidadeSafra has just set it from
    // the form.
    e.Limpa({"VALOR_DOCUMENTO", "FINALIDADE_DOC"});
    e.texto[L(b.codBarra)] = QString();
    e.Faz(QStringLiteral("FechaGrid"));
    e.vModalidade = f;
  } else if (Contido(f, "CAB, COB")) {
    LimpaBoleto(e, b, true);
  }
}

void RegrasModalidadeSofisa(EstadoModalidade& e) {
  const Banco4& b = kSofisa;
  const QString f = e.Forma();
  InicioRegra(e, b);
  if (Contido(f, "01, 03, 04, 05, 41, 43, 44, 50, 70")) {
    AbrePagina(e, b.pc, Pagina(b.pc, 0));
    CreditoCamara(e, b, "03, 41, 43, 44");
  } else if (Contido(f, "30, 31")) {
    AbreBoleto4(e, b);
  } else if (f == QLatin1String("11")) {
    AbreContas4(e, b);
  } else if (Contido(f, "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27")) {
    AbreTributo4(e, b, Pagina(b.pc, 3));
  } else if (Contido(f, "45, 47")) {
    AbrePagina(e, b.pc, Pagina(b.pc, 4));
    const bool chave = f == QLatin1String("45");
    Habilita(e, {"ckb_Sofisa_tipo_chave_pix", "edt_Sofisa_chave_pix"}, chave);
    // Form 47 opens the QR code and 45 the key; the selected payment item and its code 01 are the
    // same for both.
    e.Habilita(QStringLiteral("edt_sofisa_pix_qrcode"), f == QLatin1String("47"));
    Escolhe(e, "ckb_sofisa_tipo_do_pagamento", 0, "FINALIDADE_DOC", "01");
  }
}

void LimpaCamposModalidadeSofisa(EstadoModalidade& e) {
  if (!InicioLimpa(e)) return;
  const Banco4& b = kSofisa;
  const QString f = e.Forma();
  if (Contido(f, "01, 03, 05, 41, 43, 44, 50, 70")) {
    // The last argument makes the defaults replace what the row had, unlike in Banrisul.
    LimpaCredito(e, b, "01, 03, 05, 41, 43, 44", "03, 41, 43, 44", false);
  } else if (Contido(f, "30, 31")) {
    LimpaBoleto(e, b, false);
  } else if (Contido(f, "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27")) {
    LimpaTributo(e, b);
  } else if (Contido(f, "45, 47")) {
    // For both Pix forms account, key, QR code and the slip's line and dates start empty, with
    // nothing taken from the supplier here.
    e.Limpa(kConta);
    e.Limpa({"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE"});
    e.Limpa(kBlocosDatas);
  }
}

void RegrasModalidadeSicoob(EstadoModalidade& e) {
  const Banco4& b = kSicoob;
  const QString f = e.Forma();
  InicioRegra(e, b);
  // Sicoob has the same four kinds of page as Banrisul but no Pix form, so 45 leaves its control
  // hidden.
  if (Contido(f, "01, 03, 05, 41, 43")) {
    AbrePagina(e, b.pc, Pagina(b.pc, 0));
    CreditoCamara(e, b, "03, 41, 43");
  } else if (Contido(f, "30, 31")) {
    AbreBoleto4(e, b);
  } else if (f == QLatin1String("11")) {
    AbreContas4(e, b);
  } else if (Contido(f, "16, 17, 18")) {
    AbreTributo4(e, b, Pagina(b.pc, 3));
  }
}

void LimpaCamposModalidadeSicoob(EstadoModalidade& e) {
  if (!InicioLimpa(e)) return;
  const Banco4& b = kSicoob;
  const QString f = e.Forma();
  if (Contido(f, "01, 03, 05, 41, 43")) {
    // The forms in teste are the same as the credit forms of this branch, so the bar-code type is
    // cleared only when the row comes from a slip, a bill or a tax.
    LimpaCredito(e, b, "01, 03, 05, 41, 43", "03, 41, 43", false);
  } else if (Contido(f, "30, 31")) {
    LimpaBoleto(e, b, false);
  } else if (Contido(f, "16, 17, 18")) {
    LimpaTributo(e, b);
  }
}

void ConfiguraFormaLancamento(EstadoModalidade& e) {
  // Both start hidden in every bank; only the Bradesco Pix forms and some Santander forms show
  // them again afterwards.
  e.Mostra(QStringLiteral("TabPix"), false);
  e.Mostra(QStringLiteral("pnlObservacao"), false);
  const bool cnab = e.leiaute == QLatin1String("CNAB 240");
  switch (e.banco) {
    case 1: RegrasBB(e); break;
    case 33: RegrasSantander(e); break;
    case 341: RegrasItau(e); break;
    case 356: RegrasReal(e); break;
    case 409: RegrasUnibanco(e); break;
    // Bank 237 has two separate rules with different controls and form codes, chosen by the
    // layout.
    case 237: cnab ? RegrasBradescoCnab(e) : RegrasPagfor(e); break;
    case 41:
      // The rule runs before the clearing, in the four banks that have both. The clearing has the
      // last word on the columns of a new row and returns at once for a stored one.
      RegrasModalidadeBanrisul(e);
      LimpaCamposModalidadeBanrisul(e);
      break;
    case 422:
      RegrasModalidadeSafra(e);
      LimpaCamposModalidadeSafra(e);
      break;
    case 637:
      RegrasModalidadeSofisa(e);
      LimpaCamposModalidadeSofisa(e);
      break;
    case 745: RegrasCitibank(e); break;
    case 756:
      RegrasModalidadeSicoob(e);
      LimpaCamposModalidadeSicoob(e);
      break;
    // Banks without a case, such as 399, get no form rule here but still go through the payee
    // defaults.
    default: break;
  }
  // Must stay last, since it clears or fills columns by the panels that are visible after the
  // rules.
  DefaultsFavorecido(e);
}

void MostraTabBanco(EstadoModalidade& e) {
  const ControleAbas* escolhida = AbaDoBanco(e.banco, e.leiaute);
  // The comparison is by address, which works because both pointers lead into the same static
  // table. At most one tab is shown, also for bank 237 with its two rows.
  for (const ControleAbas& a : Abas()) e.Mostra(L(a.tab), &a == escolhida);
  // Forgets the form of the previous bank, so that LimpaCredito does not compare the new one with
  // it.
  e.vModalidade.clear();
  // Only the four banks with lookup choosers need their lists opened, and the request is made
  // before those of the form rules.
  if (e.banco == 41 || e.banco == 422 || e.banco == 637 || e.banco == 756) e.Faz(QStringLiteral("AbreListasBanco"));
  ConfiguraFormaLancamento(e);
}

// ---- Sub-tabs of Pagfor and HSBC when the window shows ----

void SubAbaAoMostrar(EstadoModalidade& e) {
  const bool cnab = e.leiaute == QLatin1String("CNAB 240");
  // Bank 237 qualifies only outside CNAB 240. Each tab must also be visible, so a state in which
  // it is hidden stays untouched.
  if (e.banco == 237 && !cnab && e.Visivel(QStringLiteral("TabBradesco"))) SubAbaPagfor(e);
  else if (e.banco == 399 && e.Visivel(QStringLiteral("TabHSBC"))) SubAbaHSBC(e);
}

void SubAbaPagfor(EstadoModalidade& e) {
  const QString f = e.Forma();
  {
    const char* pc = "PageControl2";
    auto abre = [&](int pagina, const char* legenda) {
      SoPaginaVisivel(e, pc, pagina);
      if (legenda) e.legenda[Pagina(pc, pagina)] = L(legenda);
    };
    // The part common to 03, 07 and 08. The three differ in caption, in whether DBEdit1 can be
    // typed (not for 07) and in the panel with the hour of the balance query (not for 03).
    auto docTed = [&](const char* legenda, bool valor, bool hora) {
      abre(1, legenda);
      // The group is enabled before its click is requested, and the two groups after it are
      // enabled afterwards.
      e.Habilita(QStringLiteral("AdrockRadioGroup2"), true);
      e.Faz(QStringLiteral("Click:AdrockRadioGroup2"));
      Habilita(e, {"AdrockRadioGroup3", "AdrockRadioGroup4"}, true);
      e.Editavel(QStringLiteral("DBEdit1"), valor);
      e.Mostra(QStringLiteral("pnlHoraConsultaSaldoDoc"), hora);
    };
    if (f == QLatin1String("01")) {
      abre(0, "Crédito em Conta Corrente");
      e.Limpa(QStringLiteral("INSTRUCAO"));
      e.Mostra(QStringLiteral("pnlTipoDocumento"), true);
      e.Editavel(QStringLiteral("DBEdit1"), true);
      e.Mostra(QStringLiteral("pnlHoraConsultaSaldo"), false);
      if (e.novo) e.Grava(QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("05"));
    } else if (f == QLatin1String("02")) {
      abre(3, nullptr);
      e.Editavel(QStringLiteral("DBEdit1"), false);
    } else if (f == QLatin1String("03")) {
      docTed("DOC - Documento de Ordem de Crédito", true, false);
    } else if (f == QLatin1String("05")) {
      abre(0, "Crédito em Conta Corrente Real Time");
      // Forms 01 and 05 share the page but swap two panels: 01 shows the document type and hides
      // the hour, 05 does the opposite.
      e.Mostra(QStringLiteral("pnlTipoDocumento"), false);
      e.Editavel(QStringLiteral("DBEdit1"), true);
      e.Mostra(QStringLiteral("pnlHoraConsultaSaldo"), true);
    } else if (f == QLatin1String("07")) {
      docTed("TED CIP", false, true);
    } else if (f == QLatin1String("08")) {
      docTed("TED STR", true, true);
    } else if (f == QLatin1String("31")) {
      // Opens the page through the table, so every other page of the control is hidden and this
      // one becomes active.
      abre(2, nullptr);
      if (e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) > 0) e.Faz(QStringLiteral("Sai:edBanco"));
      e.Editavel(QStringLiteral("DBEdit1"), false);
    }
  }
}

void SubAbaHSBC(EstadoModalidade& e) {
  const QString f = e.Forma();
  {
    const char* pc = "PageControl3";
    // One page serves six forms, and the arguments tell what can be typed: purpose, branch,
    // account, then DBEdit9, then whether the INSS panel shows. Each call sets all of them, so
    // nothing carries over from the form before. Form 05 locks the branch and leaves the account
    // open, 02 does the reverse, and 34 locks purpose, branch and account and is the only one to
    // show the INSS panel.
    auto credito = [&](const char* legenda, int finalidade, int agencia, int conta, bool valor, bool inss) {
      SoPaginaVisivel(e, pc, 0);
      e.legenda[QStringLiteral("TabSheet1")] = L(legenda);
      e.Editavel(QStringLiteral("rgFinalidadeHSBC"), finalidade != 0);
      Editaveis(e, {"dbeAgenciaFornHSBC", "dbeDigAgenciaFornHSBC"}, agencia != 0);
      Editaveis(e, {"DBEdit7", "DBEdit8"}, conta != 0);
      e.Editavel(QStringLiteral("DBEdit9"), valor);
      e.Mostra(QStringLiteral("pnlCodigoINSSHSBC"), inss);
    };
    if (f == QLatin1String("01")) credito("Crédito em Conta Corrente", 1, 1, 1, true, false);
    else if (f == QLatin1String("02")) credito("Crédito Administrativo", 1, 1, 0, true, false);
    else if (f == QLatin1String("03")) credito("DOC - Documento de Ordem de Crédito", 1, 1, 1, true, false);
    else if (f == QLatin1String("05")) credito("Crédito em Conta Poupança", 1, 0, 1, true, false);
    else if (f == QLatin1String("07")) credito("Emissão de Cheque Salário", 1, 0, 0, true, false);
    else if (f == QLatin1String("34")) credito("Arrecadação de Tributos Federeais", 0, 0, 0, true, true);
    else if (Em(f, "30, 31")) {
      SoPaginaVisivel(e, pc, 1);
      // Both forms use the slip page and differ in its caption: 30 is for slips of this bank, 31
      // for those of other banks.
      e.legenda[QStringLiteral("TabSheet2")] = f == QLatin1String("30")
                                                   ? QStringLiteral("Liquidação de Títulos em Carteira de Cobrança no HSBC")
                                                   : QStringLiteral("Liquidação de Títulos em Carteira em outros Bancos");
      // Requested only for a bank number above zero, so an empty column starts no lookup.
      if (e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) > 0) e.Faz(QStringLiteral("Sai:DBEdit13"));
    }
  }
}

}  // namespace regras
