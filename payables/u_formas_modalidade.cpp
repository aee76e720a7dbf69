/*
 * Holds, for each paying bank, a chooser that maps the caption picked in its payment-form box to a
 * form code and to the changes this makes in the modality row. The items and hooks are data: small
 * functions returning an Efeito are composed into the tables, and nothing runs until a choice is
 * made. EscolhedorDoBanco finds the table for a bank and layout, and EscolheForma applies it in a
 * fixed order: caption, the hook antes, form code, item effect, the hook depois, then the form
 * configuration where the chooser asks for it. Later steps override earlier ones, so defaults sit
 * in antes and rules that need the new code sit in depois. All of them share one EstadoModalidade,
 * which carries the row, the callbacks and the window state.
 */
#include "payables/u_formas_modalidade.h"

namespace regras {

namespace {

// Decodes the literals as UTF-8, so accented captions compare correctly; the source must stay
// saved in that encoding.
QString L(const char* s) { return QString::fromUtf8(s); }

using Efeito = std::function<void(EstadoModalidade&)>;

// Code and id go together, so the row is not left with one half of a parameter.
void LimpaInss(EstadoModalidade& e) { e.Limpa({"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"}); }
void LimpaContribuinte(EstadoModalidade& e) { e.Limpa({"TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE"}); }
void LimpaConta(EstadoModalidade& e) {
  e.Limpa({"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"});
}
void LimpaBanco(EstadoModalidade& e) { e.Limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO"}); }
// Account and its digit as empty texts.
void ContaVazia(EstadoModalidade& e) {
  // Esvazia, unlike the Limpa used in LimpaConta, leaves an empty text; the agency columns are not
  // touched here.
  e.Esvazia(QStringLiteral("CONTA_CORRENTE_FORNECEDOR"));
  e.Esvazia(QStringLiteral("DIGITO_CONTA_FORNECEDOR"));
}
// Writes a default just on a new row, so that choosing again on a stored row keeps what it holds.
// It does not test whether the column is already filled: on a new row each choice writes the
// default again.
void SeNovo(EstadoModalidade& e, const char* c, const char* v) {
  if (e.novo) e.Grava(L(c), L(v));
}
// Builds the effect that sets the purpose. By default it acts on new rows alone; soNovo = false
// makes it overwrite stored rows too. The lambda keeps the bare pointer v, so pass a literal or a
// text that lives as long as the chooser.
Efeito Finalidade(const char* v, bool soNovo = true) {
  return [v, soNovo](EstadoModalidade& e) {
    if (!soNovo || e.novo) e.Grava(QStringLiteral("FINALIDADE_DOC"), L(v));
  };
}
// Has no test for a new row: the supplier's bank is replaced on stored rows as well.
Efeito BancoFornecedor(int b) {
  return [b](EstadoModalidade& e) { e.Grava(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), b); };
}
// Joins several effects into one that runs them in the order listed, so a later one wins where two
// write the same column. No element may be an empty Efeito, because the call is not guarded and
// std::function throws when empty.
Efeito E(std::initializer_list<Efeito> efeitos) {
  // The copy is needed: the array behind an initializer_list is gone by the time the returned
  // effect runs.
  std::vector<Efeito> v(efeitos);
  return [v](EstadoModalidade& e) {
    for (const Efeito& f : v) f(e);
  };
}

// PIX by key on the Itaú and Bradesco CNAB 240 tabs: the key from the supplier when the row has none.
Efeito PixChave(const char* controle, const char* pagina) {
  return [controle, pagina](EstadoModalidade& e) {
    // The supplier lookup is optional; without it the row's key columns stay as they are.
    if (e.fornecedor) {
      // Key and key type are tested separately, so a row with a key but no type keeps its key and
      // takes just the type from the supplier.
      if (e.Vazio(QStringLiteral("CHAVE_PIX"))) e.Grava(QStringLiteral("CHAVE_PIX"), e.fornecedor(QStringLiteral("CHAVE_PIX")));
      if (e.Vazio(QStringLiteral("TIPO_CHAVE"))) e.Grava(QStringLiteral("TIPO_CHAVE"), e.fornecedor(QStringLiteral("TIPO_CHAVE")));
    }
    e.ativa[L(controle)] = L(pagina);
    // A payment by key goes without bank and account, and the QR code is dropped too, so a row
    // switched from the QR code item does not carry both forms of PIX.
    LimpaBanco(e);
    LimpaConta(e);
    e.Limpa(QStringLiteral("PIX_QRCODE"));
  };
}
Efeito PixQrCode(const char* controle, const char* pagina) {
  return [controle, pagina](EstadoModalidade& e) {
    e.ativa[L(controle)] = L(pagina);
    LimpaBanco(e);
    LimpaConta(e);
    // Mirror of PixChave: here the key and its type go and PIX_QRCODE is kept.
    e.Limpa({"TIPO_CHAVE", "CHAVE_PIX"});
  };
}

// Compares the whole caption exactly, including trailing blanks and tabs, and returns the first
// match or nullptr. The pointer leads into c.itens, so the chooser must outlive it.
const ItemForma* Item(const Escolhedor& c, const QString& texto) {
  for (const ItemForma& i : c.itens)
    if (texto == L(i.texto)) return &i;
  return nullptr;
}

// ---- The choosers ----

Escolhedor BancoDoBrasil() {
  // Shared by the title and tax items, and acts on new rows alone. For "Tributo - DARJ" on a new
  // row, antes first writes purpose 20, then the code becomes 21 and this effect replaces 20 with
  // 98; on a stored row the purpose is left alone.
  const Efeito f98 = Finalidade("98");
  return {1, false, "dbFormaLancamento", false,
          {{"Crédito em Conta Corrente", "01", E({BancoFornecedor(1), LimpaContribuinte})},
           {"Crédito Administrativo", "02", E({ContaVazia, LimpaContribuinte})},
           {"DOC/TED - Documento de Crédito", "03", LimpaContribuinte},
           {"Cartão Salário", "04", E({Finalidade("30", false), LimpaContribuinte})},
           {"Crédito em Conta Poupança", "05", Finalidade("20")},
           {"OP à disposição", "10", E({LimpaBanco, LimpaConta})},
           {"Liquidação de Títulos do próprio Banco", "30", f98},
           {"Pagamento de Títulos de outros Bancos", "31", f98},
           {"Pagamento de Contas e Tributos com Código de Barras", "11", f98},
           {"Tributo - DARF Normal", "16", f98},
           {"Tributo - GPS (Guia da Previdência Social)", "17", f98},
           {"Tributo - DARF Simples", "18",
            [](EstadoModalidade& e) {
              // Stored rows stop here, so a revenue code or accumulated gross revenue already
              // entered is not reset to 6106 and 0.
              if (!e.novo) return;
              e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("98"));
              e.Grava(QStringLiteral("CODIGO_RECEITA_TRIBUTO"), QStringLiteral("6106"));
              e.Grava(QStringLiteral("VALOR_RECEITA_BRUTA_ACUMULADA"), 0);
            }},
           {"Tributo - DARJ", "21", f98},
           {"Tributo - GARE-SP ICMS", "22", f98},
           {"Tributo - GARE-SP DR", "23", f98},
           {"Tributo - GARE-SP ITCMD", "24", f98}},
          [](EstadoModalidade& e) {
            // Runs before the item's effect, which is why the purpose 20 below is just a starting
            // value that items may replace.
            LimpaInss(e);
            SeNovo(e, "TIPO_PESSOA_FAVORECIDO", "F");
            SeNovo(e, "FINALIDADE_DOC", "20");
          },
          {}};
}

Escolhedor Real() {
  // The tax items built on it act on new rows; licensing and DPVAT call Finalidade with false
  // instead and set 22 on stored rows too.
  const Efeito f22 = Finalidade("22");
  return {356, false, "dbFormaLancamentoReal", false,
          {{"Crédito em Conta Corrente", "01", E({BancoFornecedor(356), LimpaContribuinte})},
           {"Cheque Pagamento / Administrativo", "02", E({ContaVazia, LimpaContribuinte})},
           {"DOC / TED", "03", LimpaContribuinte},
           {"Recibo (OP à Disposição)", "10", E({BancoFornecedor(356), ContaVazia, LimpaContribuinte})},
           {"Pagamento de Contas e Tributos com Código de Barras", "11",
            [](EstadoModalidade& e) {
              if (!e.novo) return;
              // The FGTS flag of the row decides the purpose: nonzero gives 22, zero gives 98.
              const bool fgts = e.N(QStringLiteral("PAGAMENTO_FGTS")) != 0;
              e.Grava(QStringLiteral("FINALIDADE_DOC"), fgts ? QStringLiteral("22") : QStringLiteral("98"));
            }},
           {"Tributo - DARF Normal", "16", f22},
           {"Tributo - GPS (Guia da Previdência Social)", "17", f22},
           {"Tributo - DARF Simples", "18",
            [](EstadoModalidade& e) {
              if (!e.novo) return;
              e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("22"));
              e.Grava(QStringLiteral("CODIGO_RECEITA_TRIBUTO"), QStringLiteral("6106"));
              e.Grava(QStringLiteral("VALOR_RECEITA_BRUTA_ACUMULADA"), 0);
            }},
           {"Pagamento com Autenticação", "20", {}},
           {"Tributo - GARE SP ICMS", "22", f22},
           {"Tributo - GARE SP DR", "23", f22},
           {"Tributo - GARE SP ITCMD", "24", f22},
           {"Tributo - IPVA SP", "25", f22},
           {"Tributo - Licenciamento SP", "26", Finalidade("22", false)},
           {"Tributo - DPVAT SP", "27",
            E({Finalidade("22", false),
               [](EstadoModalidade& e) { e.Grava(QStringLiteral("NUMERO_PARCELA_NOTIFICACAO"), QStringLiteral("5")); }})},
           {"Liquidação de Títulos do Próprio Banco", "30", Finalidade("98", false)},
           {"Pagamento de Títulos de Outros Bancos", "31", E({Finalidade("98", false), LimpaContribuinte})},
           {"TED - Outra Titularidade", "41", LimpaContribuinte},
           {"TED - Mesma Titularidade", "43", LimpaContribuinte}},
          [](EstadoModalidade& e) {
            LimpaInss(e);
            SeNovo(e, "TIPO_PESSOA_FAVORECIDO", "F");
            // Items that include LimpaContribuinte undo this afterwards: a new row on "DOC / TED"
            // ends without a contributor type, one on "Tributo - DARF Normal" keeps 2.
            SeNovo(e, "TIPO_CONTRIBUINTE", "2");
            SeNovo(e, "FINALIDADE_DOC", "20");
          },
          // The tax items (from DARF Normal to DPVAT in list order) and no item carry no payee.
          [](EstadoModalidade& e) {
            // Has to run after the code is written, and applies to stored rows too. On a new row
            // with form 16, the person type F set by antes is emptied again here.
            if (e.Forma().isEmpty() || Em(e.Forma(), "16, 17, 18, 20, 22, 23, 24, 25, 26, 27")) {
              e.Esvazia(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"));
              e.Esvazia(QStringLiteral("TIPO_PESSOA_FAVORECIDO"));
            }
          }};
}

Escolhedor Unibanco() {
  // Builds the effect of the three tax items. Contributor type 1 and purpose 6 are written on any
  // row; the revenue code 6106 needs both novoReceita, passed as true by DARF Simples alone, and a
  // new row.
  auto tributo = [](bool novoReceita) {
    // Captured by value, since the parameter no longer exists when the effect runs.
    return [novoReceita](EstadoModalidade& e) {
      e.Grava(QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("1"));
      e.Grava(QStringLiteral("FINALIDADE_DOC"), QStringLiteral("6"));
      if (novoReceita && e.novo) e.Grava(QStringLiteral("CODIGO_RECEITA_TRIBUTO"), QStringLiteral("6106"));
    };
  };
  // Form codes have meaning only together with the bank: DARF Simples is 05 here but 18 in the
  // Banco do Brasil table, where 05 is the savings credit.
  return {409, false, "dbFormaLancamentoUnb", false,
          {{"Crédito em Conta Corrente de Outros Bancos (DOC / TED)", "01", E({LimpaContribuinte, Finalidade("2")})},
           {"Crédito em Conta Corrente do Unibanco", "02",
            E({LimpaContribuinte, Finalidade("2"),
               [](EstadoModalidade& e) { SeNovo(e, "CODIGO_COMPENSACAO", "5"); }, BancoFornecedor(409)})},
           {"OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial", "03",
            E({LimpaContribuinte, [](EstadoModalidade& e) { e.Esvazia(QStringLiteral("FINALIDADE_DOC")); }, BancoFornecedor(409)})},
           {"Ordem Pagamento/Cheque Administrativo", "04", E({LimpaContribuinte, BancoFornecedor(409), Finalidade("7")})},
           {"Liquidação de Títulos do Próprio Banco", "30", LimpaContribuinte},
           {"Pagamento de Títulos de Outros Bancos", "31", E({LimpaContribuinte, Finalidade("9", false)})},
           {"Tributo - DARF Simples", "05", tributo(true)},
           {"Tributo - DARF Normal", "06", tributo(false)},
           {"Tributo - GPS (Guia da Previdência Social)", "07", tributo(false)}},
          [](EstadoModalidade& e) {
            LimpaInss(e);
            SeNovo(e, "TIPO_PESSOA_FAVORECIDO", "F");
            SeNovo(e, "CODIGO_COMPENSACAO", "5");
          },
          {}};
}

Escolhedor Citibank() {
  // Used by every item except the cheque (073), which is thus the one that keeps its branch code.
  const Efeito filial = [](EstadoModalidade& e) { e.Limpa(QStringLiteral("CODIGO_FILIAL")); };
  return {745, false, "dbFormaLancamentoCtb", false,
          {{"DOC COMPE", "071", filial},
           {"Transf. de fundos de uma conta Citibank para outra conta Citibank", "072", filial},
           {"Cheque administrativo", "073", {}},
           {"Pagamento de título bancário (Ficha de Compensação)", "081", filial},
           {"TED (novo)", "083", filial}},
          [](EstadoModalidade& e) {
            LimpaInss(e);
            // Cleared on stored rows as well, and no item of this chooser sets them again.
            e.Limpa({"FINALIDADE_DOC", "CODIGO_COMPENSACAO"});
            SeNovo(e, "TIPO_PESSOA_FAVORECIDO", "F");
          },
          {}};
}

Escolhedor Itau() {
  // Most items have no effect and just set the code. The two PIX items pass false to Finalidade,
  // so purpose 20 is written even when a stored row is switched to PIX.
  return {341, false, "dbFormaLancamentoItau", false,
          {{"CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01", {}},
           {"CHEQUE PAGAMENTO/ADMINISTRATIVO", "02", LimpaConta},
           {"DOC \"C\"", "03", {}},
           {"CRÉDITO EM CONTA POUPANÇA NO ITAÚ", "05", {}},
           {"CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE", "06", {}},
           {"DOC \"D\"", "07", {}},
           {"ORDEM DE PAGAMENTO À DISPOSIÇÃO", "10", LimpaConta},
           {"PAGAMENTO DE CONCESSIONÁRIAS", "13", {}},
           {"DARF NORMAL", "16", {}},
           {"GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17", {}},
           {"DARF SIMPLES", "18", {}},
           {"IPTU", "19", {}},
           {"GARE - SP ICMS", "22", {}},
           {"IPVA", "25", {}},
           {"DPVAT", "27", {}},
           {"GR-PR - COM CÓDIGO DE BARRAS", "28", {}},
           {"PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "30", {}},
           {"PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "31", {}},
           {"TED - OUTRO TITULAR", "41", {}},
           {"TED - MESMO TITULAR", "43", {}},
           {"CARTÃO SALÁRIO", "60", {}},
           {"PIX TRANSFERÊNCIA", "45", E({PixChave("pgFormaLancItau", "tbPIX"), Finalidade("20", false)})},
           {"PIX QR-CODE", "47", E({PixQrCode("pgFormaLancItau", "tbPIX"), Finalidade("20", false)})}},
          [](EstadoModalidade& e) {
            SeNovo(e, "TIPO_PESSOA_FAVORECIDO", "F");
            SeNovo(e, "TIPO_CONTRIBUINTE", "2");
            SeNovo(e, "FINALIDADE_DOC", "20");
          },
          [](EstadoModalidade& e) {
            // The INSS parameter survives for form 16 alone. The test belongs in depois: in antes,
            // Forma() would still give the code of the previous choice.
            if (e.Forma() != QLatin1String("16")) LimpaInss(e);
          }};
}

Escolhedor Santander() {
  return {33, false, "dbFormaLancamentoSantander", false,
          {{"Crédito em Conta Corrente", "01",
            [](EstadoModalidade& e) {
              e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("000"));
              // This item pays into accounts of bank 33 itself, so another bank on the row is
              // reported and then replaced by 33.
              if (e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) != 33) {
                // The literal is split after \x1f on purpose: a hex escape takes in all hex digits
                // that follow, so the A of "Atenção" would become part of it.
                e.Faz(QStringLiteral("Mensagem:.:: Somente Transferência Bancária ::.\x1f") +
                      QStringLiteral("Atenção !\n\nÉ necessário que o fornecedor, possua uma conta no Banco Santander para efetuar o pagamento!!"));
                e.Grava(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 33);
              }
            }},
           {"Transferências para outros bancos (DOC, TED CIP e TED STR)", "03",
            [](EstadoModalidade& e) { e.Grava(QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("700")); }},
           {"Crédito em Conta Poupança", "05", {}},
           {"Ordem de Pagamento/Recibo", "10", LimpaConta},
           {"Pagamento de Contas e Tributos com Código de Barras", "11", {}},
           {"Tributo - DARF Normal", "16", {}},
           {"Tributo - GPS (Guia da Previdência Social)", "17", {}},
           {"Tributo - DARF Simples", "18", {}},
           {"Caixa \"Autenticação\"", "20", {}},
           {"Tributo - GARE SP ICMS", "22", {}},
           {"Tributo - GARE SP DR", "23", {}},
           {"Tributo - GARE SP ITCMD", "24", {}},
           {"Tributo - IPVA SP, RS e MG", "25", {}},
           {"Tributo - LICENCIAMENTO SP, RS e MG", "26", {}},
           {"Tributo - DPVAT SP, RS e MG", "27", {}},
           {"Liquidação de Títulos do Próprio Banco", "30", {}},
           {"Liquidação de Títulos outros Bancos", "31", {}},
           {"Ordem de Crédito por Teleprocessamento - OCT", "35", {}}},
          [](EstadoModalidade& e) {
            LimpaInss(e);
            // Any item but the first takes the supplier's default bank.
            const QString primeiro = QStringLiteral("Crédito em Conta Corrente");
            // The caption is already the new one, because EscolheForma writes it before calling
            // antes. The first item is left out so that its own effect still compares the bank
            // that was on the row, not the supplier's default.
            if (e.editando && e.banco == 33 && e.S(QStringLiteral("DESCRICAO_MODALIDADE")) != primeiro && e.bancoPadraoFornecedor) {
              const rtl::Variant b = e.bancoPadraoFornecedor();
              // A supplier without a default bank leaves the row's bank and its name as they are.
              if (!b.isNull()) {
                e.Grava(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), b);
                // Written along with the code so that the name shown belongs to the same bank.
                if (e.nomeBanco) e.Grava(QStringLiteral("BANCO_CREDITO"), e.nomeBanco(b));
              }
            }
            SeNovo(e, "FINALIDADE_DOC", "20");
          },
          [](EstadoModalidade& e) {
            const bool permite = Em(e.Forma(), "01, 03, 05, 10, 20");
            // A title without this column, or with nothing but blanks in it, counts as having no
            // observation; find is used so that looking does not add an entry.
            auto it = e.titulo.find(QStringLiteral("OBSERVACAO_PAGFOR"));
            const bool observacao = it != e.titulo.end() && !it->second.toString().trimmed().isEmpty();
            // Warns and leaves the choice in place. With an observation on the title, form 30
            // warns and form 03 does not.
            if (!permite && observacao)
              e.Faz(QStringLiteral("Aviso:Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada não "
                                   "permite o envio.\nPor Favor verificar."));
          }};
}

Escolhedor BradescoCnab240() {
  // The second field marks this as the CNAB 240 table of bank 237, which tells it from Pagfor.
  // Many captions end in a tab that belongs to the text: Item compares exactly, so removing it on
  // one side alone would stop the item from being found.
  return {237, true, "DBCBFormaLancamentoBradesco", false,
          {{"Cadastro de favorecidos \t", "99", {}},
           {"Cartão Salário\t", "04", {}},
           {"Cheque Pagamento / Administrativo\t", "02", LimpaConta},
           {"Crédito em Conta Corrente\t", "01", {}},
           {"Crédito em Conta Poupança\t", "05", {}},
           {"Débito em Conta Corrente\t", "50", {}},
           {"Depósito Judicial em Conta Corrente\t", "71", {}},
           {"Depósito Judicial em Poupança\t", "72", {}},
           {"DOC/TED\t", "03", {}},
           {"Extrato de Conta Corrente\t", "40", {}},
           {"Extrato de Conta Investimento\t", "73", {}},
           {"Extrato para Gestão de Caixa\t", "70", {}},
           {"Liquidação de Títulos do Próprio Banco", "30", {}},
           {"OP à Disposição\t", "10", {}},
           {"Pagamento com Autenticação\t", "20", {}},
           {"Pagamento de Contas e Tributos com Código de Barras\t", "11", {}},
           {"Pagamento de Títulos de Outros Bancos", "31", {}},
           {"Pix QR-CODE", "47", PixQrCode("pgFormaLancBradesco", "TabPix")},
           {"Pix Transferência", "45", PixChave("pgFormaLancBradesco", "TabPix")},
           {"TED - Mesma Titularidade \t", "43", {}},
           {"TED - Outra Titularidade \t", "41", {}},
           {"TED para Transferência de Conta Investimento\t", "44", {}},
           {"Tributo - DARF Normal\t", "16", {}},
           {"Tributo - DARF Simples\t", "18", {}},
           {"Tributo - DARJ\t", "21", {}},
           {"Tributo - DPVAT\t", "27", {}},
           {"Tributo - GARE-SP DR\t", "23", {}},
           {"Tributo - GARE-SP ICMS\t", "22", {}},
           {"Tributo - GARE-SP ITCMD\t", "24", {}},
           {"Tributo - GPS (Guia da Previdência Social)\t", "17", {}},
           {"Tributo - IPTU - Prefeituras\t", "19", {}},
           {"Tributo - IPVA\t", "25", {}},
           {"Tributo - Licenciamento\t", "26", {}}},
          [](EstadoModalidade& e) {
            SeNovo(e, "TIPO_PESSOA_FAVORECIDO", "F");
            SeNovo(e, "TIPO_CONTRIBUINTE", "2");
            SeNovo(e, "FINALIDADE_DOC", "01");
          },
          [](EstadoModalidade& e) {
            // Same rule as in Itau: tested after the new code is written, and every form but 16
            // loses the INSS parameter.
            if (e.Forma() != QLatin1String("16")) LimpaInss(e);
          }};
}

Escolhedor Pagfor() {
  // The closing false sets configura, so EscolheForma skips ConfiguraFormaLancamento and the
  // sub-tabs are arranged by depois.
  Escolhedor c{237, false, "DBComboBox1", false,
               {{"Crédito Conta Corrente", "01", {}},
                {"Cheque OP - Ordem Pagamento", "02", {}},
                {"DOC - Documento Ordem de Crédito", "03", {}},
                {"Crédito Conta Corrente Real Time", "05", {}},
                {"TED CIP", "07", [](EstadoModalidade& e) { SeNovo(e, "CAMPO_LIVRE", "C"); }},
                {"TED STR", "08", {}},
                {"Título de Terceiro (Boleto Bancário)", "31", {}},
                {"Rastreamento de Titulo (DDA)", "30", {}}},
               {},
               [](EstadoModalidade& e) {
                 // Comes first because the pages opened below for forms 30 and 31 must override
                 // its general arrangement.
                 SubAbaPagfor(e);
                 if (e.Forma() == QLatin1String("30")) {
                   AbreSubAba(e, QStringLiteral("PageControl2"), QStringLiteral("TabDDA"));
                   e.legenda[QStringLiteral("TabDDA")] = QStringLiteral("Rastreamento de Titulos (DDA)");
                   // The panel appears for a filled supplier bank other than 237: hidden when
                   // empty, hidden for 237, shown for 341.
                   e.Mostra(QStringLiteral("Panel14"), !e.Vazio(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) &&
                                                           e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) != 237);
                 }
                 if (e.Forma() == QLatin1String("31")) {
                   // Exactly the third-party page, visible and active.
                   AbreSubAba(e, QStringLiteral("PageControl2"), QStringLiteral("TabSheet_terceiro"));
                 }
               },
               false};
  return c;
}

Escolhedor Hsbc() {
  // Fills in the paying bank but respects a supplier bank already on the row. The Sai command for
  // DBEdit6 is issued in both cases.
  auto banco399 = [](EstadoModalidade& e) {
    if (e.Vazio(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))) e.Grava(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 399);
    e.Faz(QStringLiteral("Sai:DBEdit6"));
  };
  // Writes the account type on any row; the current account item (01) uses SeNovo instead, so a
  // stored row keeps its type there.
  auto conta = [](const char* v) { return [v](EstadoModalidade& e) { e.Grava(QStringLiteral("TIPO_CONTA"), L(v)); }; };
  return {399, false, "DBComboBox2", false,
          {{"Crédito Conta Corrente", "01", E({[](EstadoModalidade& e) { SeNovo(e, "TIPO_CONTA", "1"); }, banco399, LimpaInss})},
           {"Crédito Administrativo", "02", E({banco399, LimpaInss})},
           {"DOC - Documento de Crédito", "03", LimpaInss},
           {"Crédito em Conta Poupança", "05", E({conta("2"), banco399, LimpaInss})},
           {"Emissão de Cheque Salário", "07", E({banco399, LimpaInss})},
           {"Arrecadação de Tributos Federais", "34", E({Finalidade("95", false), banco399})},
           {"Liquidação de Títulos em Carteira de Cobrança no HSBC", "30",
            E({conta("1"), Finalidade("1", false),
               [](EstadoModalidade& e) {
                 // The same filling as banco399, but followed by the command for another control,
                 // DBEdit13.
                 if (e.Vazio(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))) e.Grava(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 399);
                 e.Faz(QStringLiteral("Sai:DBEdit13"));
               }})},
           {"Liquidação de Títulos em Carteira em outros Bancos", "31",
            E({[](EstadoModalidade& e) {
                 // Titles of other banks cannot keep the 399 that an earlier choice may have
                 // filled in. 399 is cleared, while a bank such as 341 stays.
                 if (e.N(QStringLiteral("CODIGO_BANCO_FORNECEDOR")) == 399) e.Limpa(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
               },
               conta("1"), Finalidade("1", false)})},
           {" ", "", {}}},
          {},
          [](EstadoModalidade& e) {
            // Without a form code there is no sub-tab to pick, so the pages stay as they are.
            if (e.Forma().isEmpty()) return;
            SubAbaHSBC(e);
            // Set after SubAbaHSBC, so that this caption is the one that remains.
            if (e.Forma() == QLatin1String("31"))
              e.legenda[QStringLiteral("TabSheet2")] = QStringLiteral("Liquidação de Títulos em Carteira de Cobrança em outros Bancos");
          },
          false};
}

// A chooser without items or hooks. The true sets lookup, which sends EscolheForma down its short
// path, and configura keeps its default.
Escolhedor Lookup(int banco, const char* controle) { return {banco, false, controle, true, {}, {}, {}}; }

}  // namespace

const std::vector<Escolhedor>& Escolhedores() {
  // Built once, on the first call, and kept until the program ends, so pointers handed out by
  // EscolhedorDoBanco stay valid.
  static const std::vector<Escolhedor> todos = {
      Pagfor(), Hsbc(), BancoDoBrasil(), Real(), Unibanco(), Citibank(), Itau(), Santander(), BradescoCnab240(),
      Lookup(41, "cmbBanrisulModalidade"), Lookup(422, "cmbSafraModalidade"), Lookup(637, "cmbSofisaModalidade"),
      Lookup(756, "DBLkC_ModalidadeSicoob")};
  return todos;
}

// The layout counts for bank 237 alone: "CNAB 240" gives the Bradesco table and any other text,
// even an empty one, gives Pagfor. For 341 the layout is ignored. A bank without a chooser gives
// nullptr, which the caller must test.
const Escolhedor* EscolhedorDoBanco(int banco, const QString& leiaute) {
  const bool cnab = leiaute == QLatin1String("CNAB 240");
  for (const Escolhedor& c : Escolhedores())
    if (c.banco == banco && (banco != 237 || c.cnab240 == cnab)) return &c;
  return nullptr;
}

QStringList TextosEscolhedor(const Escolhedor& c) {
  QStringList r;
  // The captions go out unchanged, tabs included, because the chosen text comes back to Item for
  // an exact comparison. A lookup chooser gives an empty list.
  for (const ItemForma& i : c.itens) r << L(i.texto);
  return r;
}

// Applies a choice to the row. A caption that matches no item still runs both hooks and keeps the
// previous form code, so depois then judges by that older code.
void EscolheForma(EstadoModalidade& e, const Escolhedor& c, const QString& texto) {
  if (c.lookup) {
    // For a lookup box just the caption is written here, and only while the row is being edited;
    // the configuration runs either way.
    if (e.editando) e.Grava(QStringLiteral("DESCRICAO_MODALIDADE"), texto);
    ConfiguraFormaLancamento(e);
    return;
  }
  // Must come before the hooks: Santander's antes and AplicaFormaLancamentoBB read the caption
  // back from the row.
  e.Grava(QStringLiteral("DESCRICAO_MODALIDADE"), texto);
  if (c.banco == 1) {
    // Bank 1 shares this routine with callers that apply the row's stored caption, so both ways
    // give the same result.
    AplicaFormaLancamentoBB(e);
  } else {
    if (c.antes) c.antes(e);
    if (const ItemForma* i = Item(c, texto)) {
      // An empty code, as in the blank HSBC entry, is not written, and the previous code stays.
      if (*i->codigo) e.Grava(QStringLiteral("MODALIDADE_PAGAMENTO"), L(i->codigo));
      if (i->efeito) i->efeito(e);
    }
    // Runs last of the three steps, once the code and the item's own changes are in place.
    if (c.depois) c.depois(e);
  }
  if (c.configura) ConfiguraFormaLancamento(e);
}

// Applies the Banco do Brasil rules from the caption already on the row, without needing the
// chosen text as a parameter. Other banks are left untouched.
void AplicaFormaLancamentoBB(EstadoModalidade& e) {
  if (e.banco != 1) return;
  static const Escolhedor bb = BancoDoBrasil();
  // Called without a test because BancoDoBrasil supplies this hook. It runs even when the caption
  // matches no item, so the INSS parameter is cleared in that case too.
  bb.antes(e);
  if (const ItemForma* i = Item(bb, e.S(QStringLiteral("DESCRICAO_MODALIDADE")))) {
    // No test for an empty code is needed, as each item of this table has one; a new blank entry
    // would require the test made in EscolheForma.
    e.Grava(QStringLiteral("MODALIDADE_PAGAMENTO"), L(i->codigo));
    if (i->efeito) i->efeito(e);
  }
}

}  // namespace regras
